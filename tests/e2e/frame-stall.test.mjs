// A body that stops arriving holds its connection for no longer than the pause limit (60 s in the
// program), and the program goes on serving. On the build with short limits, whose pause limit is
// SHORT.bodyPauseMs. A file of its own, so that its wait runs alongside the other tests.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SHORT, keepAlive, startPlim } from './lib/harness.mjs';
import { connection } from './lib/instances.mjs';

test('a body that stalls is cut once the pause limit has passed after its last byte', async () => {
  const plim = await startPlim({ browser: 'none', bin: SHORT.bin });
  // The watchdog would end a program whose pages fell silent for that long.
  const stopPings = keepAlive(plim, SHORT.idleMs / 5);
  try {
    const c = await connection();
    c.write(`POST /api/data HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\nContent-Length: 100\r\n\r\n{"a":`);
    const start = Date.now();
    const giveUp = SHORT.bodyPauseMs + 20000;
    const closedAt = await Promise.race([c.closed, new Promise((resolve) => setTimeout(() => resolve(null), giveUp).unref())]);
    assert.ok(closedAt, `still open after ${giveUp} ms`);
    const waited = closedAt - start;
    assert.ok(waited > SHORT.bodyPauseMs - 100 && waited < SHORT.bodyPauseMs + 10000, `closed after ${waited} ms`);
    assert.deepEqual((await plim.api('/api/ping')).json, { ok: true });
  } finally {
    stopPings();
    await plim.stop();
  }
});
