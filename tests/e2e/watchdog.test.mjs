// The watchdog: the process ends by itself 45 to 50 s after the last request that passed the Host
// guard. One run of about a minute checks what counts as a request and what does not, and, while
// it waits, the one time limit of a connection: 10 s for a request's header, counted from its
// first byte; an idle connection may wait for ever.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sleep, startPlim } from './lib/harness.mjs';
import { connection, exitWithin } from './lib/instances.mjs';

const WRONG_HOSTS = ['localhost:47938', '', '127.0.0.1:47939'];
const wrongHost = (route) => `GET ${route} HTTP/1.1\r\nHost: localhost:47938\r\n\r\n`;

// The start's own GET of "/" counts at once. A refused token 7 s later must count as well: were it
// ignored, the end would come 38 to 43 s after it. Requests with a wrong Host keep coming every
// second until the end: were any of them counted, it would come later than 50 s after the token.
// The connections below only ever send a wrong Host, so they do not count either.
test('ends 45–50 s after the last request; a wrong token counts, a wrong Host does not; a header has 10 s, an idle connection no limit', async () => {
  const plim = await startPlim();
  const connections = [];
  try {
    const opened = Date.now();
    const kept = await connection();
    const fresh = await connection();
    const slow = await connection();
    connections.push(kept, fresh, slow);
    assert.equal((await kept.send(wrongHost('/alive'))).status, 403);
    slow.write('GET /alive HTTP/1.1\r\nHost: localhost:47938\r\n');
    const slowBegun = Date.now();

    await sleep(7000);
    const refused = await plim.request({ path: '/api/ping', token: 'f'.repeat(48) });
    const last = Date.now();
    assert.equal(refused.status, 403);

    let ended = false;
    let refusedHosts = 0;
    const pester = (async () => {
      for (let i = 0; !ended; i++) {
        try {
          const res = await plim.request({ path: i % 2 ? '/alive' : '/api/ping', host: WRONG_HOSTS[i % WRONG_HOSTS.length], token: plim.token });
          assert.equal(res.status, 403);
          refusedHosts++;
        } catch (error) {
          if (error.code !== 'ECONNREFUSED' && error.code !== 'ECONNRESET') throw error;
        }
        await sleep(1000);
      }
    })();

    const cut = (await slow.closed) - slowBegun;
    assert.ok(cut > 9500 && cut < 12500, `an unfinished header was cut off after ${cut} ms`);
    await sleep(opened + 13000 - Date.now());
    assert.equal((await kept.send(wrongHost('/'))).status, 403, 'a kept-alive connection idle for 13 s still serves');
    assert.equal((await fresh.send(wrongHost('/'))).status, 403, 'a connection silent for 13 s still serves');

    const code = await exitWithin(plim, 60000).finally(() => { ended = true; });
    const idle = (Date.now() - last) / 1000;
    await pester;
    assert.equal(code, 0);
    assert.ok(idle > 44.9 && idle < 51, `ended ${idle.toFixed(1)} s after the last request`);
    assert.ok(refusedHosts >= 40, `${refusedHosts} requests with a wrong Host were refused meanwhile`);
  } finally {
    for (const c of connections) c.destroy();
    await plim.stop();
  }
});
