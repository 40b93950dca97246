// How the frame reads a body: a body whose end the header does not give in a way it reads, or
// whose chunks are broken, is answered with 400 and the connection closed, so that none of its
// bytes is ever read as a request of its own; and the memory that a kept body holds follows what
// has arrived of it, not what its header announced.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { sleep, startPlim } from './lib/harness.mjs';
import { connection, rawExchange } from './lib/instances.mjs';

const MiB = 1 << 20;

const rss = (plim) => Number(fs.readFileSync(`/proc/${plim.proc.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]) * 1024;

async function withProgram(fn) {
  const plim = await startPlim({ browser: 'none' });
  try {
    await fn(plim);
  } finally {
    await plim.stop();
  }
}

test('a transfer coding that does not end in chunked is refused, and what follows is no request', () =>
  withProgram(async (plim) => {
    const hidden = `GET /api/ping HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\n\r\n`;
    for (const coding of ['gzip', 'xchunked', 'chunked, identity', 'identity']) {
      for (const [path, token] of [['/api/data', plim.token], ['/', ''], ['/api/data', 'guess']]) {
        const head = `POST ${path} HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${token}\r\nTransfer-Encoding: ${coding}\r\n\r\n`;
        const reply = await rawExchange(head + hidden);
        const what = `${coding} to ${path} with token ${token || 'none'}`;
        assert.equal(reply.status, 400, what);
        assert.equal(reply.body, 'bad request\n', `${what}: one reply, and the hidden request unanswered`);
        assert.match(reply.head, /connection: close/i, what);
      }
    }
  }));

test('a chunk size that overflows or has junk after it is answered with 400', () =>
  withProgram(async (plim) => {
    const chunked = (path, body) => `POST ${path} HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\nTransfer-Encoding: chunked\r\n\r\n${body}`;
    const broken = [
      ['a size that overflows', 'FFFFFFFFFFFFFFFFFFFFFF\r\n{}\r\n0\r\n\r\n'],
      ['junk after the size', '2 junk\r\n{}\r\n0\r\n\r\n'],
      ['a size that is no number', 'zz\r\n{}\r\n0\r\n\r\n'],
      ['a second chunk broken', '7\r\n{"a":1}\r\n1x\r\n'],
    ];
    for (const [what, body] of broken) {
      for (const path of ['/api/data', '/alive']) {
        const reply = await rawExchange(chunked(path, body));
        assert.deepEqual([reply.status, reply.body], [400, 'bad request\n'], `${what} to ${path}`);
      }
    }
    const whole = await rawExchange(chunked('/api/data', '3\r\n{"a\r\n4\r\n":1}\r\n0\r\n\r\n').replace('\r\n\r\n', '\r\nConnection: close\r\n\r\n'));
    assert.deepEqual([whole.status, whole.body], [200, '{"ok":true}\n'], 'whole chunks are read');
  }));

// 24 saves that announce 40 MiB and stop after 1.5 MiB once took the whole 40 MiB each (960 MiB).
// The room that bodies hold ahead of their bytes is 128 MiB over all of them; past that a body's
// room is at most twice what it sent.
test('bodies that stall after their first megabytes hold memory for what has arrived', () =>
  withProgram(async (plim) => {
    const before = rss(plim);
    const senders = [];
    for (let i = 0; i < 24; i++) {
      const c = await connection();
      c.write(`POST /api/data HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\nContent-Length: 41943040\r\n\r\n`);
      c.write(`{"pad":"${'x'.repeat(1.5 * MiB)}`);
      senders.push(c);
    }
    await sleep(1000);
    const grown = rss(plim) - before;
    assert.ok(grown < 128 * MiB + 24 * 4 * MiB, `grew by ${Math.round(grown / MiB)} MiB for 24 stalled bodies`);
    for (const c of senders) c.destroy();
    assert.deepEqual((await plim.api('/api/data', '{"after":1}')).json, { ok: true });
  }));
