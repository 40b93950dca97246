// A request whose hand-over to the handlers' threads is lost on the way, as a thread that never
// runs loses it, is answered 503 once the handler's limit has passed, and the program goes on
// serving; work that a request leaves to other threads (the check of a large body, the print
// window, the end after a quit) is done although such a hand-over or thread is lost. On a build
// with short limits that loses the hand-overs PLIM_LOSE_JOBS numbers, and with PLIM_LOSE_THREADS
// every thread started on its own. A file of its own, so that its waits run alongside the other
// tests.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SHORT, slack, startPlim, waitFor } from './lib/harness.mjs';
import { exitWithin, windowAddresses } from './lib/instances.mjs';

test('a lost hand-over is answered 503 in time, and the next request is served', async () => {
  // Hand-over 1 is the check of the stored document at start, 2 the window's opening, 3 the page
  // that startPlim reads.
  const plim = await startPlim({ browser: 'none', bin: 'plim-losejobs', env: { PLIM_LOSE_JOBS: '4,6' } });
  // A call without the token is refused before any hand-over, and still tells the watchdog that
  // a window is there.
  const pings = setInterval(() => plim.request({ path: '/api/ping' }).catch(() => {}), SHORT.idleMs / 5);
  try {
    for (const [route, body] of [['/api/ping'], ['/api/data', { n: 1 }]]) {
      const start = Date.now();
      const lost = await plim.api(route, body);
      const waited = Date.now() - start;
      assert.equal(lost.status, 503, route);
      assert.equal(lost.body, 'busy\n');
      assert.ok(lost.socketClosed, 'the connection is closed');
      assert.ok(waited > SHORT.handlerMs - 100 && waited < SHORT.handlerMs * slack, `${route}: answered after ${waited} ms`);
      const served = await plim.api(route, body);
      assert.equal(served.status, 200, `${route} after a lost one: ${served.body}`);
    }
    assert.deepEqual((await plim.api('/api/state')).json.data, { n: 1 });
  } finally {
    clearInterval(pings);
    await plim.stop();
  }
});

test('a large body whose check is lost on its way is checked at its end: saved whole, in time', async () => {
  // Hand-over 1 is the check of the stored document at start, 2 the window's opening, 3 the page;
  // 4 is the first check of the body once a megabyte of it is in; the checks of its other parts
  // and its handler come after.
  const plim = await startPlim({ browser: 'none', bin: 'plim-losejobs', env: { PLIM_LOSE_JOBS: '4' } });
  try {
    const doc = { sales: Array.from({ length: 100000 }, (_, i) => ({ id: `s${i}`, price: 12.5 })) };
    assert.ok(JSON.stringify(doc).length > 2 << 20);
    const start = Date.now();
    const saved = await plim.api('/api/data', doc);
    const waited = Date.now() - start;
    assert.equal(saved.status, 200, saved.body);
    assert.ok(waited < SHORT.handlerMs, `answered after ${waited} ms`);
    assert.deepEqual((await plim.api('/api/state')).json.data, doc);
  } finally {
    await plim.stop();
  }
});

test('with no thread start ever running, a print opens its window and a quit ends the program', async () => {
  const plim = await startPlim({ browser: 'stub', bin: 'plim-losejobs', env: { PLIM_LOSE_THREADS: '1' } });
  try {
    const printed = await plim.api('/api/print', { data: { from: '2024-03-05' }, parts: [] });
    assert.equal(printed.status, 200, printed.body);
    await waitFor(() => windowAddresses(plim.dirs).some((address) => address?.includes('/kit?auto=1&job=')));
    const quit = await plim.api('/api/quit', {});
    assert.equal(quit.status, 200, quit.body);
    assert.equal(await exitWithin(plim, 3000), 0);
  } finally {
    await plim.stop();
  }
});
