// Load on the loopback: a crowd of idle connections held open while a few clients make mixed API
// calls. No call fails, no connection is refused or dropped, memory comes back after the run,
// and the watchdog still ends the program once the calls stop: on the build with short limits,
// whose watchdog allows SHORT.idleMs without a request. The counts are small here; the long form
// (CTest label "long") sets SOAK_REQUESTS=20000.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { ADS_PATH, VERSION_PATH, json, startSite } from './lib/fakesite.mjs';
import { PORT, SHORT, keepAlive, makeHome, onWine, sleep, startPlim } from './lib/harness.mjs';
import { exitWithin } from './lib/instances.mjs';

const IDLE = Number(process.env.SOAK_IDLE ?? 1000);
const REQUESTS = Number(process.env.SOAK_REQUESTS ?? 1000);
const CLIENTS = 8;
// Set for a build without sanitizers, whose memory says something: the most the resident size
// may have grown over the run, as a fraction of its size before.
const MEMORY_LIMIT = process.env.SOAK_MEMORY_LIMIT ? Number(process.env.SOAK_MEMORY_LIMIT) : null;
const MiB = 1 << 20;
// A call still without a reply after this long counts as unanswered: the program's own limit for
// a handler has passed long before.
const UNANSWERED_MS = SHORT.handlerMs + 30000;

// Under wine the process that the test started is wine's, not the program: its memory says nothing.
const rss = (pid) => onWine ? 0 : Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) * 1024;
const peak = (pid) => onWine ? 0 : Number(fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmHWM:\s+(\d+)/)[1]) * 1024;

// A data document of about 1 MB.
const document = (n) => ({ version: 1, n, sales: Array.from({ length: 12000 }, (_, i) => ({ id: `s${n}-${i}`, items: [{ name: 'קפה', price: 12.5, qty: 2 }], pay: 'cash' })) });

test(`${IDLE} idle connections held while ${CLIENTS} clients make ${REQUESTS} mixed calls`, { timeout: 30 * 60 * 1000 }, async () => {
  const site = await startSite({ [VERSION_PATH]: json({ version: '1.0.0' }), [ADS_PATH]: json({ ads: [{ id: 'a', text: 'hi' }] }) });
  // A print window is a process started for each print; a shell stub keeps that cheap.
  const dirs = makeHome({ browser: 'stub' });
  fs.writeFileSync(path.join(dirs.bin, 'chromium'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  const plim = await startPlim({ bin: 'plim-localsite-shortlimits', dirs });
  const pid = plim.proc.pid;
  const idle = [];
  try {
    const big = JSON.stringify(document(0));
    assert.ok(big.length > 900000, `document of ${big.length} bytes`);
    const agent = new http.Agent({ keepAlive: true, maxSockets: CLIENTS });
    const call = (route, body) => plim.api(route, body, { agent });
    // One round first, so that what is made once (the news cache, the first job) is in the start.
    await call('/api/news');
    await call('/api/data', document(0));
    await call('/api/print', { data: { from: '2024-03-05' }, parts: [] });
    const before = rss(pid);

    let dropped = 0;
    // A loaded machine may take longer than the short idle time to open them all; the seller's
    // window would be pinging meanwhile.
    const stopPings = keepAlive(plim, SHORT.idleMs / 5);
    for (let i = 0; i < IDLE; i++) {
      const socket = net.connect(PORT, '127.0.0.1');
      socket.on('error', () => {});
      socket.on('close', () => { dropped++; });
      await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
      idle.push(socket);
    }
    stopPings();

    const kinds = [
      ['/api/state'], ['/api/ping'], ['/api/news'], ['/api/data', (n) => document(n)],
      ['/api/print', (n) => ({ data: { from: '2024-03-05', n }, parts: ['day'] })],
    ];
    let next = 0;
    const failures = [];
    let unanswered = 0;
    let slowest = 0;
    const started = Date.now();
    await Promise.all(Array.from({ length: CLIENTS }, async () => {
      while (next < REQUESTS) {
        const n = next++;
        const [route, body] = kinds[n % kinds.length];
        const sent = Date.now();
        let timer;
        const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), UNANSWERED_MS); });
        try {
          const res = await Promise.race([call(route, body?.(n)), late]);
          if (res === null) {
            unanswered++;
            failures.push(`${route}: no reply within ${UNANSWERED_MS} ms`);
          } else if (res.status !== 200) failures.push(`${route}: ${res.status} ${res.body.slice(0, 80)}`);
        } catch (e) {
          failures.push(`${route}: ${e.message}`);
        } finally {
          clearTimeout(timer);
        }
        slowest = Math.max(slowest, Date.now() - sent);
      }
    }));
    const seconds = (Date.now() - started) / 1000;
    console.log(`${REQUESTS} calls by ${CLIENTS} clients in ${seconds.toFixed(1)} s: ${unanswered} unanswered, ${failures.length} failed, the slowest answered in ${slowest} ms`);
    const held = rss(pid);
    assert.deepEqual(failures.slice(0, 5), [], `${failures.length} failed calls`);
    assert.equal(dropped, 0, 'idle connections the server closed');
    agent.destroy();
    for (const socket of idle) socket.destroy();
    await sleep(1000);
    const after = rss(pid);
    const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
    const memory = onWine ? '' : `; resident ${mib(before)} before, ${mib(held)} at the end with the connections held, ${mib(after)} once they closed, peak ${mib(peak(pid))}`;
    const figures = `${REQUESTS} calls in ${seconds.toFixed(1)} s with ${IDLE} idle connections${memory}`;
    console.log(figures);
    if (MEMORY_LIMIT !== null) assert.ok(after <= before * (1 + MEMORY_LIMIT), figures);

    // No more requests: the held connections do not keep the program alive.
    assert.equal(await exitWithin(plim, SHORT.idleMs + 15000), 0);
  } finally {
    for (const socket of idle) socket.destroy();
    await plim.stop();
    await site.close();
  }
});
