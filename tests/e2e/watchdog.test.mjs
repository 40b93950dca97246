// The watchdog: the process ends by itself 45 to 50 s after the last request that passed the Host
// guard. One run of about a minute checks what counts as a request and what does not, and, while
// it waits, the one time limit of a connection: 10 s for a request's header, counted from its
// first byte; an idle connection may wait for ever.
//
// With PLIM_LIMITS=short the same run goes against the build with short limits, in seconds: the
// real figures are waited out once per test run, on Linux.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SHORT, sleep, startPlim } from './lib/harness.mjs';
import { connection, exitWithin } from './lib/instances.mjs';

// What the run waits for: the build's watchdog (it looks every lookMs and ends after idleMs) and
// header limit; when the refused token comes, when the idle connections are tried, and how often a
// wrong Host is sent. The short build's pestering is quicker, so that as many requests come within
// its idle time.
const REAL = { bin: 'plim', lookMs: 5000, idleMs: 45000, headerMs: 10000, tokenAtMs: 7000, idleCheckAtMs: 13000, pesterMs: 1000 };
const RUN = process.env.PLIM_LIMITS === 'short'
  ? { ...SHORT, tokenAtMs: 1400, idleCheckAtMs: 2600, pesterMs: 20 }
  : REAL;
const s = (ms) => `${ms / 1000} s`;

const WRONG_HOSTS = ['localhost:47938', '', '127.0.0.1:47939'];
const wrongHost = (route) => `GET ${route} HTTP/1.1\r\nHost: localhost:47938\r\n\r\n`;

// The start's own GET of "/" counts at once. A refused token 7 s later must count as well: were it
// ignored, the end would come 38 to 43 s after it. Requests with a wrong Host keep coming every
// second until the end: were any of them counted, it would come later than 50 s after the token.
// The connections below only ever send a wrong Host, so they do not count either.
test(`ends ${s(RUN.idleMs)}–${s(RUN.idleMs + RUN.lookMs)} after the last request; a wrong token counts, a wrong Host does not; a header has ${s(RUN.headerMs)}, an idle connection no limit`, async () => {
  const plim = await startPlim({ bin: RUN.bin });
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

    await sleep(RUN.tokenAtMs);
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
        await sleep(RUN.pesterMs);
      }
    })();

    const cut = (await slow.closed) - slowBegun;
    assert.ok(cut > RUN.headerMs - 500 && cut < RUN.headerMs + 2500, `an unfinished header was cut off after ${cut} ms`);
    await sleep(opened + RUN.idleCheckAtMs - Date.now());
    assert.equal((await kept.send(wrongHost('/'))).status, 403, `a kept-alive connection idle for ${s(RUN.idleCheckAtMs)} still serves`);
    assert.equal((await fresh.send(wrongHost('/'))).status, 403, `a connection silent for ${s(RUN.idleCheckAtMs)} still serves`);

    const code = await exitWithin(plim, 60000).finally(() => { ended = true; });
    const idle = Date.now() - last;
    await pester;
    assert.equal(code, 0);
    assert.ok(idle > RUN.idleMs - 100 && idle < RUN.idleMs + RUN.lookMs + 1000, `ended ${(idle / 1000).toFixed(1)} s after the last request`);
    assert.ok(refusedHosts >= 40, `${refusedHosts} requests with a wrong Host were refused meanwhile`);
  } finally {
    for (const c of connections) c.destroy();
    await plim.stop();
  }
});
