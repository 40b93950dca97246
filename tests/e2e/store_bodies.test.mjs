// The bodies of a save of the data document, through the real executable: the first complete
// value is what is stored, a cut or broken-off body changes nothing on disk, and overlapping
// saves leave one whole document. A file of its own beside store_data.test.mjs, so that the two
// run alongside.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { onWine } from './lib/harness.mjs';
import { BAD_BODY, backupsOf, entries, localDay, postBrokenOff, read, saveData as save, todayCopy, withPlim } from './lib/store.mjs';

const CAP = 41943040;

test('the first complete value of the body is stored byte for byte', () =>
  withPlim({}, async (plim) => {
    const cases = [
      ['{"a":1} junk', '{"a":1}'],
      ['\r\n\t [1,2]{"b":2}', '[1,2]'],
      ['123 x', '123'],
      ['"\\ud83d cut emoji"', '"\\ud83d cut emoji"'],
      ['{"big": 1.000000000000000000001, "e": -0E+0}', '{"big": 1.000000000000000000001, "e": -0E+0}'],
      ['null', 'null'],
    ];
    for (const [body, stored] of cases) {
      const res = await save(plim, body);
      assert.equal(res.status, 200, body);
      assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), stored, body);
    }
    assert.equal((await plim.api('/api/state')).json.data, null);
  }));

// Several bodies of 40 MiB take wine's sockets minutes; the cap is the same code as on Linux.
const CAP_BODIES_SKIP = onWine && 'bodies of 40 MiB are slow through wine\'s sockets';

test('a body without one complete value is refused and nothing on disk changes', { skip: CAP_BODIES_SKIP }, () =>
  withPlim({}, async (plim) => {
    const bad = ['', '   ', 'junk', '{"a":', '{"a":1', '{"a":1,}', '"\\x"', '\xff'];
    const tooLong = `"${'x'.repeat(CAP)}"`;
    for (const body of [...bad, tooLong]) {
      const res = await save(plim, body);
      assert.equal(res.status, 400, body.slice(0, 20));
      assert.deepEqual(res.json, { error: BAD_BODY });
    }
    assert.equal(fs.existsSync(plim.configDir), false);

    await save(plim, '{"first":true}');
    for (const body of [...bad, tooLong]) assert.equal((await save(plim, body)).status, 400);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"first":true}');
    assert.deepEqual(entries(plim.configDir), ['backups', 'data.json']);

    // A value that ends within the cap counts, however long the body goes on.
    const res = await save(plim, `{"a":1}${' '.repeat(CAP)}`);
    assert.equal(res.status, 200);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"a":1}');
  }));

test('a number that the cut or a broken-off body may have shortened is refused', { skip: CAP_BODIES_SKIP }, () =>
  withPlim({}, async (plim) => {
    await save(plim, '{"kept":1}');
    await plim.api('/api/draft', '{"kept":2}');
    const files = [['/api/data', 'data.json', '{"kept":1}'], ['/api/draft', 'draft.json', '{"kept":2}']];
    for (const [route, file, kept] of files) {
      const past = await plim.api(route, '1'.repeat(CAP + 5));
      assert.deepEqual(past.json, { error: BAD_BODY }, route);
      const broken = await postBrokenOff(plim, route, '123456', 20);
      assert.match(broken, /^HTTP\/1\.1 400 /, route);
      assert.ok(broken.includes(JSON.stringify({ error: BAD_BODY })), route);
      assert.equal(read(path.join(plim.configDir, file)).toString(), kept, route);
    }
    // A number that ends before the cut is whole.
    assert.equal((await save(plim, `7${' '.repeat(CAP)}`)).status, 200);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '7');
  }));

// A body of several megabytes is checked while it arrives, on a thread that trails the socket.
test('a document of megabytes is stored byte for byte when whole and refused, nothing changed, when broken', () =>
  withPlim({}, async (plim) => {
    const sale = (i) => `{"id":"s${i}","name":"קפה \\"הפוך\\" <b>","price":12.5,"qty":2,"void":false}`;
    const doc = `{"sales":[${Array.from({ length: 40000 }, (_, i) => sale(i)).join(',')}]}`;
    assert.ok(Buffer.byteLength(doc) > 2 ** 21);
    assert.equal((await save(plim, ` ${doc} `)).status, 200);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), doc);

    const broken = [doc.slice(0, -1), `${doc.slice(0, doc.length - 100)}\u0001${doc.slice(doc.length - 100)}`, `${doc.slice(0, 1000)}}${doc.slice(1000)}`];
    for (const body of broken) {
      const res = await save(plim, body);
      assert.deepEqual([res.status, res.json], [400, { error: BAD_BODY }]);
    }
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), doc);
    const state = await plim.api('/api/state');
    assert.deepEqual(state.json.data, JSON.parse(doc));
    assert.equal(state.body.includes('<'), false);
  }));

test('fifty overlapping saves leave one whole document and the first one as the day\'s copy', () =>
  withPlim({}, async (plim) => {
    // Large enough that each save takes a while, so that they really overlap.
    const docs = Array.from({ length: 50 }, (_, i) => JSON.stringify({ i, pad: String(i % 10).repeat(200000) }));
    const done = [];
    await Promise.all(docs.map(async (doc, i) => {
      const res = await save(plim, doc);
      assert.equal(res.status, 200);
      done.push(i);
    }));
    const stored = read(path.join(plim.configDir, 'data.json')).toString();
    assert.ok(docs.includes(stored));
    assert.equal(read(todayCopy(plim)).toString(), docs[done[0]]);
    assert.deepEqual(entries(plim.configDir), ['backups', 'data.json']);
    assert.deepEqual(entries(backupsOf(plim)), [`data-${localDay()}.json`]);
  }));
