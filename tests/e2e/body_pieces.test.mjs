// A body gets the same verdict however it arrives. Valid and broken documents from a few bytes to
// 30 MB go to the routes whose body is checked while it arrives: in one write with the header,
// after the header, in pieces of 1 byte to 512 KiB with and without pauses, and split at random.
// A fault (a cut, a control byte, a byte that is no UTF-8, a byte order mark) sits close to a
// piece's edge, to where the check moves to a thread of its own (1 MiB) and to where the body's
// buffer grows. PLIM_BIN_DIR picks the build: the sanitizer build, and an optimised one, where
// the threads race for real.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import { sleep } from './lib/harness.mjs';
import { BAD_BODY, withPlim } from './lib/store.mjs';

const MiB = 1 << 20;
const KiB = 1 << 10;
const BOM = Buffer.from([0xef, 0xbb, 0xbf]);

// A register of sales of about `size` bytes; every note is a run of x, where faults go.
function register(size) {
  const sale = (i) => `{"id":"s${i}","name":"קפה הפוך ☕","price":12.5,"qty":2,"note":"${'x'.repeat(40)}","void":false}`;
  const parts = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const text = sale(i);
    parts.push(text);
    length += Buffer.byteLength(text) + 1;
  }
  return Buffer.from(`{"sales":[${parts.join(',')}],"settings":{"title":"דוכן"}}`);
}

const replaced = (doc, at, bytes) => Buffer.concat([doc.subarray(0, at), bytes, doc.subarray(at + bytes.length)]);
const inserted = (doc, at, bytes) => Buffer.concat([doc.subarray(0, at), bytes, doc.subarray(at)]);

// The documents made from one register, each with its verdict: a fault is placed at the first
// place that suits it from `near` on.
function variants(doc, near) {
  const inNote = doc.indexOf('xxx', near);
  const comma = doc.indexOf('},{', near) + 1;
  return [
    { name: 'whole', body: doc, ok: true },
    { name: 'cut off', body: doc.subarray(0, doc.length - 1), ok: false },
    { name: 'a control byte', body: replaced(doc, inNote, Buffer.from([0x01])), ok: false },
    { name: 'a byte that is no UTF-8', body: replaced(doc, inNote, Buffer.from([0xff])), ok: false, repaired: true },
    { name: 'a byte order mark in a string', body: replaced(doc, inNote, BOM), ok: true },
    { name: 'a byte order mark between values', body: inserted(doc, comma, BOM), ok: false },
    { name: 'a byte order mark first', body: Buffer.concat([BOM, doc]), ok: false },
  ];
}

const SMALL = [
  { name: 'an object', body: Buffer.from('{"a":1}'), ok: true },
  { name: 'a number to the end', body: Buffer.from('-12.5e3'), ok: true },
  { name: 'Hebrew and an emoji', body: Buffer.from('["שלום 😀",true,null]'), ok: true },
  { name: 'a lone surrogate escape', body: Buffer.from('{"n":"\\ud83d"}'), ok: true },
  { name: 'a byte order mark and an object', body: Buffer.concat([BOM, Buffer.from('{"a":1}')]), ok: false },
  { name: 'half a byte order mark', body: Buffer.from([0xef, 0xbb, 0x7b, 0x7d]), ok: false },
  { name: 'cut inside an emoji', body: Buffer.from('["😀"]').subarray(0, 4), ok: false },
  { name: 'a control byte', body: Buffer.from('["a\u0001"]'), ok: false },
  { name: 'a byte that is no UTF-8', body: Buffer.from([0x22, 0xc3, 0x28, 0x22]), ok: false, repaired: true },
  { name: 'cut off', body: Buffer.from('{"a":[1,2'), ok: false },
];

// Pieces that take turns with the clock, seeded so that a failure can be repeated.
function randomPlan(seed, size, average) {
  let state = seed;
  const next = () => { state = (state * 1103515245 + 12345) % 2 ** 31; return state / 2 ** 31; };
  const pieces = [];
  for (let sent = 0; sent < size;) {
    const n = Math.min(size - sent, 1 + Math.floor(next() * 2 * average));
    pieces.push({ n, pause: next() < 0.3 ? 1 : 0 });
    sent += n;
  }
  return { name: `split at random (seed ${seed})`, pieces };
}

const fixedPlan = (step, pause) => (size) => {
  const pieces = [];
  for (let sent = 0; sent < size; sent += step) pieces.push({ n: Math.min(step, size - sent), pause });
  return { name: `in pieces of ${step} bytes${pause ? `, ${pause} ms apart` : ''}`, pieces };
};
const ONCE = () => ({ name: 'with the header', withHeader: true, pieces: [] });
// Chunks of a length the header does not give: the body's room grows as they come.
const CHUNKED = (size) => ({ ...randomPlan(5, size, 128 * KiB), name: 'in chunks split at random', chunked: true });
const AFTER = (size) => ({ name: 'after the header', pieces: [{ n: size, pause: 0 }] });

// Posts the body by the plan on a connection of its own; resolves with the status and the body.
function post(plim, route, body, plan) {
  return new Promise((resolve, reject) => {
    const length = plan.chunked ? 'Transfer-Encoding: chunked' : `Content-Length: ${body.length}`;
    const head = `POST ${route} HTTP/1.1\r\nHost: ${plim.addr}\r\nX-Token: ${plim.token}\r\n` +
      `Content-Type: application/json\r\n${length}\r\nConnection: close\r\n\r\n`;
    const framed = (bytes) => (plan.chunked ? Buffer.concat([Buffer.from(`${bytes.length.toString(16)}\r\n`), bytes, Buffer.from('\r\n')]) : bytes);
    const chunks = [];
    const socket = net.connect(plim.port, '127.0.0.1', async () => {
      socket.setNoDelay(true);
      if (plan.withHeader) return socket.write(Buffer.concat([Buffer.from(head), body]));
      socket.write(head);
      let at = 0;
      for (const { n, pause } of plan.pieces) {
        if (pause) await sleep(pause);
        if (!socket.write(framed(body.subarray(at, at + n)))) await new Promise((r) => socket.once('drain', r));
        at += n;
      }
      if (plan.chunked) socket.write('0\r\n\r\n');
    });
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', reject);
    socket.on('close', () => {
      const reply = Buffer.concat(chunks).toString();
      const status = Number(reply.match(/^HTTP\/1\.1 (\d+)/)?.[1]);
      resolve({ status, body: reply.slice(reply.indexOf('\r\n\r\n') + 4) });
    });
  });
}

// Each body by each plan to "/api/data": the verdict, and on success the stored bytes.
async function agree(plim, cases, plans) {
  const file = path.join(plim.configDir, 'data.json');
  for (const c of cases) {
    for (const makePlan of plans) {
      const plan = makePlan(c.body.length);
      const what = `${c.name}, ${c.body.length} bytes, ${plan.name}`;
      const res = await post(plim, '/api/data', c.body, plan);
      if (c.ok) {
        assert.equal(res.status, 200, `${what}: ${res.body}`);
        assert.ok(fs.readFileSync(file).equals(c.body), `${what}: stored as sent`);
      } else {
        assert.deepEqual([res.status, JSON.parse(res.body)], [400, { error: BAD_BODY }], what);
      }
    }
  }
}

test('small bodies get one verdict in one write, after the header, byte by byte and at random', () =>
  withPlim({}, (plim) => agree(plim, SMALL, [
    ONCE, AFTER, fixedPlan(1, 0), fixedPlan(1, 1), fixedPlan(2, 0), fixedPlan(3, 1),
    (size) => randomPlan(1, size, 2), (size) => randomPlan(2, size, 3),
  ])));

test('documents around the first megabyte and past it get one verdict however they arrive', () =>
  withPlim({}, async (plim) => {
    for (const [size, near] of [[MiB - 200, MiB - 600], [MiB + 300, MiB - 40], [2 * MiB + 5000, 2 * MiB - 30]]) {
      await agree(plim, variants(register(size), near), [
        ONCE, fixedPlan(64 * KiB, 1), fixedPlan(4 * KiB, 0), fixedPlan(512 * KiB, 1),
        (n) => randomPlan(size, n, 48 * KiB), CHUNKED,
      ]);
    }
  }));

test('a document of 5.5 MB in pieces of 64 KiB 1 ms apart, as a browser sends it', () =>
  withPlim({}, (plim) => agree(plim, variants(register(5.5e6), 4 * MiB - 20).slice(0, 3), [
    fixedPlan(64 * KiB, 1), (n) => randomPlan(7, n, 64 * KiB),
  ])));

test('documents of 30 MB get one verdict in one go, in pieces of 512 KiB and at random', () =>
  withPlim({}, async (plim) => {
    const doc = register(30e6);
    const cases = variants(doc, 16 * MiB - 10).filter((c) => ['whole', 'cut off', 'a control byte'].includes(c.name));
    await agree(plim, cases, [ONCE, fixedPlan(512 * KiB, 1), (n) => randomPlan(30, n, 256 * KiB)]);

    // Five at once would hold more room ahead of their bytes than all bodies may: the last ones
    // grow their room as they arrive, moving it under the check that follows them.
    const plans = [ONCE, fixedPlan(512 * KiB, 1), (n) => randomPlan(31, n, 256 * KiB), fixedPlan(64 * KiB, 0), CHUNKED];
    const replies = await Promise.all(plans.map((plan) => post(plim, '/api/data', doc, plan(doc.length))));
    assert.deepEqual(replies.map((r) => r.status), plans.map(() => 200));
    assert.ok(fs.readFileSync(path.join(plim.configDir, 'data.json')).equals(doc));
  }));

// The draft and a backup file take their bodies through the same check; a backup file's request
// is a record, whose text is repaired where it is no UTF-8.
test('the draft and a backup file get the verdict of the data document', () =>
  withPlim({}, async (plim) => {
    const cases = [...variants(register(1.5 * MiB), MiB - 10), ...SMALL];
    for (const c of cases) {
      const backup = Buffer.concat([Buffer.from('{"name":"גיבוי","data":'), c.body, Buffer.from('}')]);
      for (const [route, body, ok] of [['/api/draft', c.body, c.ok], ['/api/backupfile', backup, c.ok || Boolean(c.repaired)]]) {
        for (const plan of [ONCE(), fixedPlan(64 * KiB, 1)(body.length), randomPlan(3, body.length, 2 * KiB)]) {
          const res = await post(plim, route, body, plan);
          assert.equal(res.status, ok ? 200 : 400, `${route}: ${c.name}, ${plan.name}: ${res.body}`);
        }
      }
    }
    const last = cases.filter((c) => c.ok).at(-1);
    assert.ok(fs.readFileSync(path.join(plim.configDir, 'draft.json')).equals(last.body));
  }));
