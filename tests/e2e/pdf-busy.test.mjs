// A PDF holds the watchdog off for as long as the browser works, and lets it go again on every
// way out. On the build with short limits, whose watchdog allows SHORT.idleMs without a request
// where the program itself allows 45 s.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { SHORT, sleep, startPlim } from './lib/harness.mjs';
import { makePdfHome, NEEDS_EDGE, PDF_FAILED } from './lib/pdf_stub.mjs';

const report = { data: {}, from: '2024-03-05', to: '2024-03-05', list: false };

test('a PDF run longer than the idle time keeps the process; once every run has ended it quits as usual', async () => {
  const stub = makePdfHome();
  const plim = await startPlim({ dirs: stub.dirs, bin: SHORT.bin });
  try {
    // No window of the program pings meanwhile: the stub browser shows none.
    stub.setPlan({ bytes: 1000, sleepMs: SHORT.idleMs + 2000 });
    const long = plim.api('/api/pdf', { name: 'ארוך', data: report, parts: [] });
    // Past the idle time the run still holds the program. This request also starts the idle
    // time anew: once the run has ended, the watchdog may end a program whose last request is
    // older than that at its next look, and the requests below would race it.
    await sleep(SHORT.idleMs + 1000);
    assert.deepEqual((await plim.api('/api/ping')).json, { ok: true });
    assert.equal((await long).status, 200, (await long).body);
    assert.equal(plim.proc.exitCode, null);

    stub.setPlan({ bytes: 499 });
    assert.deepEqual((await plim.api('/api/pdf', { name: 'קצר', data: report })).json, { error: PDF_FAILED });
    stub.removeBrowser();
    assert.deepEqual((await plim.api('/api/pdf', { name: 'בלי', data: report })).json, { error: NEEDS_EDGE });
    const last = Date.now();

    const code = await Promise.race([plim.exited, new Promise((resolve) => setTimeout(() => resolve('still running'), SHORT.idleMs + 20000).unref())]);
    assert.equal(code, 0);
    const idle = Date.now() - last;
    assert.ok(idle >= SHORT.idleMs, `ended after only ${idle} ms`);
  } finally {
    await plim.stop();
  }
});
