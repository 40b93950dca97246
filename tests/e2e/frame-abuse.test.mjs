// The server frame against clients that flood it, lie in their header, or send more than it
// takes: the process keeps serving the seller's window, refuses early and answers every request
// it refuses.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { after, test } from 'node:test';
import { PORT, sleep, startPlim, waitFor } from './lib/harness.mjs';
import { connection, rawExchange } from './lib/instances.mjs';
import { closeBrowser, inBrowser } from './lib/page.mjs';

after(closeBrowser);

const CAP = 41943040;
const MiB = 1 << 20;

const rss = (plim) => Number(fs.readFileSync(`/proc/${plim.proc.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) * 1024;

async function idleConnections(count) {
  const sockets = [];
  for (let i = 0; i < count; i++) {
    const socket = net.connect(PORT, '127.0.0.1');
    socket.on('error', () => {});
    await new Promise((resolve) => { socket.once('connect', resolve); socket.once('error', resolve); });
    sockets.push(socket);
  }
  return sockets;
}

async function sellerWorks(plim, what) {
  const page = await plim.request({ path: '/' });
  assert.equal(page.status, 200, `page ${what}`);
  const ping = await plim.api('/api/ping');
  assert.deepEqual(ping.json, { ok: true }, `ping ${what}`);
  const save = await plim.api('/api/data', { sales: [what] });
  assert.deepEqual(save.json, { ok: true }, `save ${what}`);
}

test('1,000 idle connections under a limit of 1,024 open files leave the program serving', async () => {
  const plim = await startPlim({ browser: 'none', wrap: ['/bin/sh', '-c', 'ulimit -n 1024 && exec "$0"'] });
  try {
    const sockets = await idleConnections(1000);
    await sellerWorks(plim, 'during');
    // Half-sent headers are no different: they give way to the seller's requests too.
    for (const socket of sockets.slice(0, 200)) socket.write('GET / HTTP/1.1\r\nHo');
    await sellerWorks(plim, 'half-sent');
    for (const socket of sockets) socket.destroy();
    await sleep(200);
    await sellerWorks(plim, 'after');
    assert.equal(plim.proc.exitCode, null, plim.stderr);
  } finally {
    await plim.stop();
  }
});

// A header announcing 40 MiB whose body is held back.
function announce(path, headers) {
  const lines = Object.entries({ 'Content-Length': CAP, ...headers }).map(([k, v]) => `${k}: ${v}\r\n`).join('');
  return `POST ${path} HTTP/1.1\r\n${lines}\r\n`;
}

test('a refused request is answered from its header alone, and its body is never kept', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    const refused = [
      ['/alive', { Host: 'evil.example' }],
      ['/api/data', { Host: plim.addr }],
      ['/api/data', { Host: plim.addr, 'X-Token': 'guess' }],
    ];
    for (const [path, headers] of refused) {
      const c = await connection();
      const reply = await c.send(announce(path, headers));
      assert.equal(reply.status, 403, `${path} ${JSON.stringify(headers)}`);
      assert.equal(reply.body, 'forbidden\n');
      c.destroy();
    }
    // Bodies that no route reads are read and dropped, however much of them comes.
    const before = rss(plim);
    const senders = [];
    for (let i = 0; i < 16; i++) {
      const c = await connection();
      c.write(announce('/alive', { Host: plim.addr }));
      c.write(Buffer.alloc(8 * MiB, 0x20));
      senders.push(c);
    }
    await sleep(1000);
    const grown = rss(plim) - before;
    assert.ok(grown < 64 * MiB, `grew by ${Math.round(grown / MiB)} MiB for 16 unread bodies`);
    for (const c of senders) c.destroy();
  } finally {
    await plim.stop();
  }
});

test('requests the parser or the frame refuses get a reply before the close', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    const cases = [
      ['two Host headers', `GET /api/ping HTTP/1.1\r\nHost: ${plim.addr}\r\nHost: evil.example\r\nX-Token: ${plim.token}\r\n\r\n`, 400],
      ['a broken request line', 'GET\r\n\r\n', 400],
      ['a broken header line', `GET / HTTP/1.1\r\nHost ${plim.addr}\r\n\r\n`, 400],
      ['a header over 1 MiB', `GET / HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Big: ${'a'.repeat(MiB + 10)}\r\n\r\n`, 431],
    ];
    for (const [what, bytes, status] of cases) {
      const reply = await rawExchange(bytes);
      assert.equal(reply.status, status, what);
    }
  } finally {
    await plim.stop();
  }
});

test('an absolute-form target is served as its path once its address passes the guard', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    const ask = (target, host = plim.addr) => rawExchange(`GET ${target} HTTP/1.1\r\nHost: ${host}\r\nX-Token: ${plim.token}\r\nConnection: close\r\n\r\n`);
    const ping = await ask(`http://${plim.addr}/api/ping`);
    assert.equal(ping.status, 200);
    assert.equal(ping.body, '{"ok":true}\n');
    assert.equal((await ask(`http://${plim.addr}/api//ping?a=1`)).head.match(/location: (.*)/i)?.[1], '/api/ping?a=1');
    assert.equal((await ask(`http://${plim.addr}`)).status, 200, 'no path is the page');
    assert.equal((await ask('http://evil.example:47938/api/ping')).status, 403, 'another address in the target');
    assert.equal((await ask(`http://${plim.addr}/api/ping`, 'evil.example')).status, 403, 'another address in the Host');
  } finally {
    await plim.stop();
  }
});

// Chromium stops at a reset connection and reports "Failed to fetch", even with the reply in. The
// body is far past the cap, more than the socket buffers hold, so that its rest is still on its
// way when the reply has gone.
test('a page that sends a body far past the cap still receives the reply', async () => {
  const plim = await startPlim({ browser: 'none' });
  try {
    await inBrowser({}, async ({ context }) => {
      const page = await context.newPage();
      await page.goto(`http://${plim.addr}/`);
      const got = await page.evaluate(async ({ token, size }) => {
        const body = '{"id":"x"}' + ' '.repeat(size - 10);
        try {
          const res = await fetch('/api/adseen', { method: 'POST', headers: { 'X-Token': token }, body });
          return `${res.status} ${await res.text()}`;
        } catch (e) {
          return String(e);
        }
      }, { token: plim.token, size: 100 * MiB });
      assert.equal(got, '200 {"ok":true}\n');
    });
  } finally {
    await plim.stop();
  }
});

test('bodies without a length, one after another on a kept-alive connection', async () => {
  const plim = await startPlim({ browser: 'none' });
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  try {
    // plim.api writes its body without a length, so it goes chunked.
    for (const id of ['a', 'b'.repeat(70000), 'c']) {
      const res = await plim.api('/api/adseen', { id }, { agent });
      assert.deepEqual(res.json, { ok: true });
    }
    assert.equal(plim.proc.exitCode, null, plim.stderr);
  } finally {
    agent.destroy();
    await plim.stop();
  }
});
