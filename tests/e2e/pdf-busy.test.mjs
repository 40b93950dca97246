// A PDF holds the watchdog off for as long as the browser works, and lets it go again on every
// way out. Slow by nature: the watchdog allows 45 s without a request.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { startPlim } from './lib/harness.mjs';
import { makePdfHome, NEEDS_EDGE, PDF_FAILED } from './lib/pdf_stub.mjs';

const report = { data: {}, from: '2024-03-05', to: '2024-03-05', list: false };

test('a 55 s PDF run keeps the process; once every run has ended it quits as usual', async () => {
  const stub = makePdfHome();
  const plim = await startPlim({ dirs: stub.dirs });
  try {
    // No window of the program pings meanwhile: the stub browser shows none.
    stub.setPlan({ bytes: 1000, sleepMs: 55000 });
    const long = await plim.api('/api/pdf', { name: 'ארוך', data: report, parts: [] });
    assert.equal(long.status, 200, long.body);
    assert.equal(plim.proc.exitCode, null);

    stub.setPlan({ bytes: 499 });
    assert.deepEqual((await plim.api('/api/pdf', { name: 'קצר', data: report })).json, { error: PDF_FAILED });
    stub.removeBrowser();
    assert.deepEqual((await plim.api('/api/pdf', { name: 'בלי', data: report })).json, { error: NEEDS_EDGE });
    const last = Date.now();

    const code = await Promise.race([plim.exited, new Promise((resolve) => setTimeout(() => resolve('still running'), 65000))]);
    assert.equal(code, 0);
    const idle = Date.now() - last;
    assert.ok(idle >= 45000, `ended after only ${idle} ms`);
  } finally {
    await plim.stop();
  }
});
