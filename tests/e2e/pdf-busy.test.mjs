// A PDF holds the watchdog off for as long as the browser works, and lets it go again on every
// way out. On the build with short limits, whose watchdog allows SHORT.idleMs without a request
// where the program itself allows 45 s.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { SHORT, startPlim } from './lib/harness.mjs';
import { makePdfHome, NEEDS_EDGE, PDF_FAILED } from './lib/pdf_stub.mjs';

const report = { data: {}, from: '2024-03-05', to: '2024-03-05', list: false };

test('a PDF run longer than the idle time keeps the process; once every run has ended it quits as usual', async () => {
  const stub = makePdfHome();
  const plim = await startPlim({ dirs: stub.dirs, bin: SHORT.bin });
  try {
    // No window of the program pings meanwhile: the stub browser shows none.
    stub.setPlan({ bytes: 1000, sleepMs: SHORT.idleMs + 2000 });
    const long = await plim.api('/api/pdf', { name: 'ארוך', data: report, parts: [] });
    assert.equal(long.status, 200, long.body);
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
