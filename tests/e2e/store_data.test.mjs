// The data document, its daily copies and the start-up state, through the real executable.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeHome, nativePath, onWine } from './lib/harness.mjs';
import { BAD_BODY, NOT_FOUND, SAVE_FAILED, backupsOf, entries, localDay, postBrokenOff, read, withPlim } from './lib/store.mjs';

const CAP = 41943040;

async function save(plim, body) {
  const res = await plim.api('/api/data', body);
  return res;
}

function todayCopy(plim, timeZone) {
  return path.join(backupsOf(plim), `data-${localDay(timeZone)}.json`);
}

test('the first save makes the folders, data.json and the day\'s copy; later saves leave the copy', () =>
  withPlim({}, async (plim) => {
    assert.equal(fs.existsSync(plim.configDir), false);
    const first = await save(plim, '  {"sales": [1, 2.50e1], "t": "\\u05d0"} junk');
    assert.equal(first.status, 200);
    assert.equal(first.body, '{"ok":true}\n');
    const stored = '{"sales": [1, 2.50e1], "t": "\\u05d0"}';
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), stored);
    assert.deepEqual(entries(backupsOf(plim)), [`data-${localDay()}.json`]);
    assert.equal(read(todayCopy(plim)).toString(), stored);

    assert.equal((await save(plim, '{"sales":[3]}')).status, 200);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"sales":[3]}');
    assert.equal(read(todayCopy(plim)).toString(), stored);
    assert.deepEqual(entries(plim.configDir), ['backups', 'data.json']);
  }));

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

test('forty copies stay: a new day removes the lowest name, leftover temporary files included', async () => {
  const dirs = makeHome();
  const backups = path.join(dirs.config, 'DralenPlim', 'backups');
  fs.mkdirSync(backups, { recursive: true });
  const old = [];
  for (let i = 0; i < 39; i++) {
    const day = new Date(Date.UTC(2001, 0, 1 + i)).toISOString().slice(0, 10);
    old.push(`data-${day}.json`);
    fs.writeFileSync(path.join(backups, `data-${day}.json`), `{"n":${i}}`);
  }
  fs.writeFileSync(path.join(backups, 'data-2000-12-31.json.tmp'), '{"half');

  // Samoa's and the Line Islands' calendars are always a day apart: two days on one clock.
  const west = 'Pacific/Pago_Pago';
  const east = 'Pacific/Kiritimati';
  await withPlim({ dirs, env: { TZ: west } }, async (plim) => {
    const listed = (await plim.api('/api/backups')).json;
    assert.equal(listed.length, 39);
    assert.deepEqual(listed[0], { day: '2001-02-08', size: 8 });
    assert.deepEqual(listed.at(-1), { day: '2001-01-01', size: 7 });
    assert.deepEqual(listed.map((b) => `data-${b.day}.json`), [...old].reverse());

    await save(plim, '{"day":"west"}');
    assert.deepEqual(entries(backups), [...old, `data-${localDay(west)}.json`]);
  });
  await withPlim({ dirs, env: { TZ: east } }, async (plim) => {
    await save(plim, '{"day":"east"}');
    assert.deepEqual(entries(backups), [...old.slice(1), `data-${localDay(west)}.json`, `data-${localDay(east)}.json`]);
    assert.equal(read(path.join(backups, `data-${localDay(west)}.json`)).toString(), '{"day":"west"}');
    assert.equal(read(path.join(backups, `data-${localDay(east)}.json`)).toString(), '{"day":"east"}');
    const listed = (await plim.api('/api/backups')).json;
    assert.deepEqual(listed.slice(0, 2), [{ day: localDay(east), size: 14 }, { day: localDay(west), size: 14 }]);
  });
});

test('data.json that cannot be written is a save failure, with the old file and the copies untouched', async () => {
  await withPlim({}, async (plim) => {
    fs.mkdirSync(path.join(plim.configDir, 'data.json'), { recursive: true });
    const res = await save(plim, '{"a":1}');
    assert.equal(res.status, 400);
    assert.deepEqual(res.json, { error: SAVE_FAILED });
    assert.equal(fs.existsSync(backupsOf(plim)), false);
  });
  await withPlim({}, async (plim) => {
    await save(plim, '{"v":1}');
    fs.mkdirSync(path.join(plim.configDir, 'data.json.tmp'));
    fs.rmSync(todayCopy(plim));
    const res = await save(plim, '{"v":2}');
    assert.deepEqual(res.json, { error: SAVE_FAILED });
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"v":1}');
    assert.deepEqual(entries(backupsOf(plim)), []);
  });
});

test('a daily copy that cannot be written is ignored and made at the next save of the day', () =>
  withPlim({}, async (plim) => {
    fs.mkdirSync(plim.configDir, { recursive: true });
    fs.writeFileSync(backupsOf(plim), 'a file where the folder belongs');
    const res = await save(plim, '{"v":1}');
    assert.equal(res.status, 200);
    assert.deepEqual(res.json, { ok: true });
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"v":1}');

    fs.rmSync(backupsOf(plim));
    await save(plim, '{"v":2}');
    assert.equal(read(todayCopy(plim)).toString(), '{"v":2}');
  }));

test('without a configuration folder from the system, the files go to the temporary folder', () =>
  withPlim({ env: { XDG_CONFIG_HOME: '', HOME: '' } }, async (plim) => {
    assert.equal((await save(plim, '{"v":1}')).status, 200);
    const config = path.join(plim.dirs.tmp, 'DralenPlim');
    assert.equal(read(path.join(config, 'data.json')).toString(), '{"v":1}');
    assert.equal(read(path.join(config, 'backups', `data-${localDay()}.json`)).toString(), '{"v":1}');
    assert.equal(fs.existsSync(plim.configDir), false);
  }));

test('the start-up state embeds the stored documents in the compact, escaped reply form', () =>
  withPlim({}, async (plim) => {
    assert.equal(fs.existsSync(plim.outputDir), false);
    const fresh = await plim.api('/api/state');
    assert.equal(fresh.status, 200);
    assert.equal(fresh.headers['content-type'], 'application/json; charset=utf-8');
    assert.equal(fresh.body, `{"data":null,"docs":${JSON.stringify(nativePath(plim.outputDir))},"draft":null,"folder":"Tavrelo","prefs":{"accepted":false},"version":"1.0.0"}\n`);
    assert.ok(fs.statSync(plim.outputDir).isDirectory());

    fs.mkdirSync(plim.configDir, { recursive: true });
    fs.writeFileSync(path.join(plim.configDir, 'data.json'), '\n{ "t" : "<b>&\u2028\u2029",\n  "n": [1.50e+2, -0] }\n');
    fs.writeFileSync(path.join(plim.configDir, 'draft.json'), '"\\ud83d"');
    const state = await plim.api('/api/state');
    assert.match(state.body, /^\{"data":\{"t":"\\u003cb\\u003e\\u0026\\u2028\\u2029","n":\[1\.50e\+2,-0\]\},"docs":/);
    assert.match(state.body, /,"draft":"\\ud83d","folder":/);

    for (const broken of ['{"a":', '{"a":1} x', '', 'junk']) {
      fs.writeFileSync(path.join(plim.configDir, 'data.json'), broken);
      fs.writeFileSync(path.join(plim.configDir, 'draft.json'), broken);
      const { json } = await plim.api('/api/state');
      assert.equal(json.data, null, broken);
      assert.equal(json.draft, null, broken);
    }
  }));

test('the daily copies are listed newest first and read back by their day alone', () =>
  withPlim({}, async (plim) => {
    assert.deepEqual((await plim.api('/api/backups')).json, []);
    const backups = backupsOf(plim);
    fs.mkdirSync(path.join(backups, 'data-..'), { recursive: true });
    const files = {
      'data-2025-03-07.json': '{ "d": [1, 2],\n "s": "<" }\n',
      'data-2025-03-08.json': '{"broken":',
      'data-2025-3-07.json': '{"wrong":"form"}',
      'data-2025-03-09.json.tmp': '{}',
      'notes.json': '{}',
      'data-../x.json': '{"outside":true}',
    };
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(backups, name), text);

    assert.deepEqual((await plim.api('/api/backups')).json, [
      { day: '2025-3-07', size: 16 },
      { day: '2025-03-08', size: 10 },
      { day: '2025-03-07', size: 27 },
    ]);

    for (const body of [{ day: '2025-03-07' }, { DaY: '2025-03-07' }, '{"day":"2025-03-07"} junk']) {
      const res = await plim.api('/api/backupread', body);
      assert.equal(res.status, 200);
      assert.equal(res.body, '{"d":[1,2],"s":"\\u003c"}\n');
    }
    const refused = [{ day: '2025-3-07' }, { day: '../x' }, '', { day: '9999-99-99' }, { day: '2025-03-08' },
      { day: 20250307 }, { day: '2025-03-09.json' }, { day: null }, 'junk', [1]];
    for (const body of refused) {
      const res = await plim.api('/api/backupread', body, { method: 'POST' });
      assert.equal(res.status, 400, JSON.stringify(body));
      assert.deepEqual(res.json, { error: NOT_FOUND }, JSON.stringify(body));
    }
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
