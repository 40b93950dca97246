// The data document, its daily copies and the start-up state, through the real executable. The
// bodies of a save, whole, cut, broken off and overlapping, are in store_bodies.test.mjs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeHome, nativePath } from './lib/harness.mjs';
import { NOT_FOUND, SAVE_FAILED, backupsOf, entries, localDay, read, saveData as save, todayCopy, withPlim } from './lib/store.mjs';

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

test('the start-up state sends the last save as it was saved, and checks a file changed behind the program\'s back', () =>
  withPlim({}, async (plim) => {
    const file = path.join(plim.configDir, 'data.json');
    const doc = '{"products":[{"name":"קפה שחור"}],"sales":[]}';
    const dataOf = async () => (await plim.api('/api/state')).body.match(/^\{"data":(.*),"docs":/)[1];
    assert.equal((await save(plim, doc)).status, 200);
    assert.equal(await dataOf(), doc);
    assert.equal(await dataOf(), doc, 'read again');

    // The same length, and the time of writing put back as it was: broken all the same.
    const { mtime } = fs.statSync(file);
    const broken = doc.slice(0, -1) + ',';
    fs.writeFileSync(file, broken);
    fs.utimesSync(file, mtime, mtime);
    assert.equal(await dataOf(), 'null');

    // A saved document outside the reply form goes out compacted and escaped at every reading.
    assert.equal((await save(plim, '{ "t": "<b>" }')).status, 200);
    for (let i = 0; i < 2; i++) assert.equal(await dataOf(), '{"t":"\\u003cb\\u003e"}');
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

test('saves of the document and the draft succeed while the start-up state reads them', () =>
  withPlim({}, async (plim) => {
    // Large enough that a read of it is still under way when the next save replaces it.
    const doc = (n) => JSON.stringify({ n, sales: Array.from({ length: 3000 }, (_, i) => ({ id: `s${i}`, price: 12.5 })) });
    const SAVES = 100;
    let saving = true;
    const failures = [];
    const reader = async () => {
      while (saving) {
        const res = await plim.api('/api/state');
        if (res.status !== 200) failures.push(`state: ${res.status}`);
      }
    };
    const saver = async (route) => {
      for (let n = 0; n < SAVES; n++) {
        const res = await plim.api(route, doc(n));
        if (res.status !== 200) failures.push(`${route} ${n}: ${res.status} ${res.body}`);
      }
    };
    const readers = [reader(), reader()];
    await Promise.all([saver('/api/data'), saver('/api/draft')]);
    saving = false;
    await Promise.all(readers);
    assert.deepEqual(failures, []);
    const state = (await plim.api('/api/state')).json;
    assert.equal(state.data.n, SAVES - 1);
    assert.equal(state.draft.n, SAVES - 1);
  }));
