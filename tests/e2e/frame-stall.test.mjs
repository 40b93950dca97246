// A body that stops arriving holds its connection for 60 s at most. A file of its own, so that its
// minute of waiting runs alongside the other tests.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startPlim } from './lib/harness.mjs';
import { connection } from './lib/instances.mjs';

test('a body that stalls is cut 60 s after its last byte', async () => {
  const plim = await startPlim({ browser: 'none' });
  // The watchdog would end a program whose pages fell silent for that long.
  const alive = setInterval(() => plim.request({ path: '/alive' }).catch(() => {}), 5000);
  try {
    const c = await connection();
    c.write(`POST /api/data HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\nContent-Length: 100\r\n\r\n{"a":`);
    const start = Date.now();
    const closedAt = await Promise.race([c.closed, new Promise((resolve) => setTimeout(() => resolve(null), 80000).unref())]);
    assert.ok(closedAt, 'still open after 80 s');
    const waited = closedAt - start;
    assert.ok(waited > 55000 && waited < 70000, `closed after ${waited} ms`);
    assert.deepEqual((await plim.api('/api/ping')).json, { ok: true });
  } finally {
    clearInterval(alive);
    await plim.stop();
  }
});
