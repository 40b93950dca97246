// Backup files, spreadsheets and the draft, through the real executable.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { OPENERS_SKIP, localPath, nativePath, waitFor } from './lib/harness.mjs';
import { BAD_BODY, SAVE_FAILED, entries, read, withPlim } from './lib/store.mjs';

const Core = createRequire(import.meta.url)('../../web/core.js');

// With a session bus, showing a file selected goes through dbus-send, which the stub records.
const SHOW = { stubs: ['xdg-open', 'dbus-send'], env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent' } };

function shownPaths(plim) {
  return plim.calls('dbus-send').flatMap((c) => c.args)
    .filter((a) => a.startsWith('array:string:file://'))
    .map((a) => decodeURIComponent(a.slice('array:string:file://'.length)));
}

function openedPaths(plim) {
  return plim.calls('xdg-open').map((c) => c.args[0]);
}

test('backup files take free names, hold the data member byte for byte and are shown selected', () =>
  withPlim(SHOW, async (plim) => {
    const data = '{ "products": [ {"n": "\\ud83d", "p": 1.50} ],\n "t": "<&>" }';
    const body = `{"name": "גיבוי קופה", "data": ${data} , "other": [1]}`;
    const first = await plim.api('/api/backupfile', body);
    assert.equal(first.status, 200);
    const firstPath = path.join(plim.outputDir, 'גיבוי קופה.plim');
    assert.deepEqual(first.json, { path: nativePath(firstPath) });
    assert.equal(read(firstPath).toString(), data);

    const second = await plim.api('/api/backupfile', body);
    const secondPath = path.join(plim.outputDir, 'גיבוי קופה (2).plim');
    assert.deepEqual(second.json, { path: nativePath(secondPath) });
    assert.equal(read(secondPath).toString(), data);
    if (OPENERS_SKIP) return;
    await waitFor(() => shownPaths(plim).length === 2);
    assert.deepEqual(shownPaths(plim).sort(), [firstPath, secondPath].sort());
  }));

test('a backup request takes its members by name, without regard to case', () =>
  withPlim({}, async (plim) => {
    const cases = [
      ['{"name":"x"}', 'x.plim', ''],
      ['{"name":"y","data":null}', 'y.plim', 'null'],
      ['{"NAME":"z","Data":[1, 2],"data":"last"}', 'z.plim', '"last"'],
      ['{"name":"\\u0077"," data":1}', 'w.plim', ''],
      ['{"name":"?/."}', 'Tavrelo.plim', ''],
      ['{"name":null,"data":7}', 'Tavrelo (2).plim', '7'],
      ['null', 'Tavrelo (3).plim', ''],
      ['{} trailing', 'Tavrelo (4).plim', ''],
    ];
    for (const [body, name, content] of cases) {
      const res = await plim.api('/api/backupfile', body);
      assert.equal(res.status, 200, body);
      assert.equal(res.json.path, nativePath(path.join(plim.outputDir, name)), body);
      assert.equal(read(localPath(res.json.path)).toString(), content, body);
    }
  }));

test('spreadsheets start with the byte order mark, take cleaned names and are opened', () =>
  withPlim({}, async (plim) => {
    const text = 'שם,מחיר\r\n"a, b",1\n';
    const res = await plim.api('/api/csv', { name: 'a/b:c', text });
    const file = path.join(plim.outputDir, 'a b c.csv');
    assert.deepEqual(res.json, { path: nativePath(file) });
    assert.deepEqual(read(file), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]));

    const empty = await plim.api('/api/csv', { name: 'a b c' });
    assert.equal(empty.json.path, nativePath(path.join(plim.outputDir, 'a b c (2).csv')));
    assert.deepEqual(read(localPath(empty.json.path)), Buffer.from([0xef, 0xbb, 0xbf]));
    if (OPENERS_SKIP) return;
    await waitFor(() => openedPaths(plim).length === 2);
    assert.deepEqual(openedPaths(plim).sort(), [file, empty.json.path].sort());
  }));

test('bad bodies are refused without touching the output folder', () =>
  withPlim({}, async (plim) => {
    const cases = [
      ['/api/backupfile', ''], ['/api/backupfile', 'junk'], ['/api/backupfile', '{"name":"x","data":'],
      ['/api/backupfile', '[1]'], ['/api/backupfile', '"text"'], ['/api/backupfile', '{"name":5}'],
      ['/api/backupfile', '{"name":["x"],"data":1}'],
      ['/api/csv', ''], ['/api/csv', '{"text":'], ['/api/csv', '[]'], ['/api/csv', '{"text":5}'],
      ['/api/csv', '{"name":{}}'],
    ];
    for (const [route, body] of cases) {
      const res = await plim.api(route, body, { method: 'POST' });
      assert.equal(res.status, 400, `${route} ${body}`);
      assert.deepEqual(res.json, { error: BAD_BODY }, `${route} ${body}`);
    }
    assert.deepEqual(entries(plim.outputDir), []);
  }));

test('a file that cannot be written is a save failure', () =>
  withPlim({}, async (plim) => {
    fs.mkdirSync(plim.dirs.docs, { recursive: true });
    fs.writeFileSync(plim.outputDir, 'a file where the folder belongs');
    for (const [route, body] of [['/api/backupfile', { name: 'x', data: 1 }], ['/api/csv', { name: 'x', text: 'a' }]]) {
      const res = await plim.api(route, body);
      assert.equal(res.status, 400, route);
      assert.deepEqual(res.json, { error: SAVE_FAILED }, route);
    }
    assert.deepEqual(plim.calls('xdg-open'), []);
  }));

test('the draft keeps the first value of the body, and the state hands it back', () =>
  withPlim({}, async (plim) => {
    const draftFile = path.join(plim.configDir, 'draft.json');
    for (const [body, stored] of [[' {"d": [1, 2.0]} x', '{"d": [1, 2.0]}'], ['null', 'null']]) {
      const res = await plim.api('/api/draft', body);
      assert.deepEqual(res.json, { ok: true }, body);
      assert.equal(read(draftFile).toString(), stored, body);
    }
    assert.equal((await plim.api('/api/state')).json.draft, null);
    await plim.api('/api/draft', '{"d":1}');
    assert.deepEqual((await plim.api('/api/state')).json.draft, { d: 1 });

    for (const body of ['', '{"d":', 'junk']) {
      const res = await plim.api('/api/draft', body, { method: 'POST' });
      assert.deepEqual(res.json, { error: BAD_BODY }, body);
    }
    assert.equal(read(draftFile).toString(), '{"d":1}');
    assert.deepEqual(entries(plim.configDir), ['draft.json']);
  }));

test('the register\'s draft of an open cart and nine waiting carts comes back whole', () =>
  withPlim({}, async (plim) => {
    const lines = (n) => Array.from({ length: n }, (_, i) =>
      ({ p: i % 3 ? 'id' + i : '', name: i % 3 ? '☕ קפה "הפוך" <' + i + '>' : 'סכום חופשי', price: 12.5 + i, qty: 1 + i }));
    const waiting = Array.from({ length: 9 }, (_, i) => ({ ts: 1709640300000 + i * 60000, cart: lines(i + 1), disc: i }));
    const made = Core.toDraft(lines(40), 7.25, waiting);
    const body = JSON.stringify(made);
    assert.deepEqual((await plim.api('/api/draft', body)).json, { ok: true });
    assert.equal(read(path.join(plim.configDir, 'draft.json')).toString(), body);
    assert.deepEqual(Core.draft((await plim.api('/api/state')).json.draft), made);
  }));

test('a draft that cannot be written fails in our words, naming no path, and leaves the old one', () =>
  withPlim({}, async (plim) => {
    await plim.api('/api/draft', '{"d":1}');
    fs.mkdirSync(path.join(plim.configDir, 'draft.json.tmp'));
    const res = await plim.api('/api/draft', '{"d":2}');
    assert.equal(res.status, 400);
    assert.deepEqual(res.json, { error: 'השמירה לא הצליחה' });
    assert.equal(read(path.join(plim.configDir, 'draft.json')).toString(), '{"d":1}');
  }));

test('overlapping drafts leave one of them whole and no temporary file', () =>
  withPlim({}, async (plim) => {
    const drafts = Array.from({ length: 30 }, (_, i) => JSON.stringify({ i, pad: 'x'.repeat(100000) }));
    const replies = await Promise.all(drafts.map((d) => plim.api('/api/draft', d)));
    assert.ok(replies.every((r) => r.status === 200));
    assert.ok(drafts.includes(read(path.join(plim.configDir, 'draft.json')).toString()));
    assert.deepEqual(entries(plim.configDir), ['draft.json']);
  }));

test('a Hebrew user folder: the data, its daily copy and the saved files keep every name whole', () =>
  withPlim({ user: 'דנה כהן' }, async (plim) => {
    assert.equal((await plim.api('/api/data', '{"v":"שלום"}')).status, 200);
    assert.equal(read(path.join(plim.configDir, 'data.json')).toString(), '{"v":"שלום"}');
    assert.equal(entries(path.join(plim.configDir, 'backups')).length, 1);
    const state = await plim.api('/api/state');
    assert.equal(state.json.docs, nativePath(plim.outputDir));
    assert.deepEqual(state.json.data, { v: 'שלום' });
    const saved = await plim.api('/api/csv', { name: 'מכירות 5.3.2024', text: 'א' });
    assert.equal(saved.json.path, nativePath(path.join(plim.outputDir, 'מכירות 5.3.2024.csv')));
    assert.deepEqual(entries(plim.outputDir), ['מכירות 5.3.2024.csv']);
  }));

test('names that Windows keeps for devices, and long emoji names, are saved under names the file system takes', () =>
  withPlim({}, async (plim) => {
    for (const name of ['CON', 'nul', 'COM1', 'LPT9', 'aux.x', 'CONIN$']) {
      const res = await plim.api('/api/csv', { name, text: name });
      assert.equal(res.status, 200, `${name}: ${res.body}`);
      assert.equal(res.json.path, nativePath(path.join(plim.outputDir, `_${name}.csv`)));
      assert.equal(read(localPath(res.json.path)).toString(), `\ufeff${name}`);
    }
    const backup = await plim.api('/api/backupfile', { name: 'con', data: { n: 1 } });
    assert.equal(backup.json?.path, nativePath(path.join(plim.outputDir, '_con.plim')), backup.body);
    // Four bytes each: sixty of them and the temporary suffix would pass the 255 bytes of a name.
    const long = await plim.api('/api/csv', { name: '🍎'.repeat(60), text: '' });
    assert.equal(long.json?.path, nativePath(path.join(plim.outputDir, `${'🍎'.repeat(50)}.csv`)), long.body);
    assert.equal(read(localPath(long.json.path)).length, 3);
  }));

test('under a home whose path is Hebrew: a stall named with emoji, its daily copy, a backup and a CSV with Hebrew names', () =>
  withPlim({ ...SHOW, user: 'דנה כהן' }, async (plim) => {
    const state = await plim.api('/api/state');
    assert.equal(state.json.docs, nativePath(plim.outputDir));
    const doc = { settings: { name: 'הדוכן של דנה 🍎☕' }, products: [{ name: 'קפה ☕', price: 12 }] };
    assert.equal((await plim.api('/api/data', doc)).status, 200);
    assert.deepEqual((await plim.api('/api/state')).json.data, doc);
    const days = (await plim.api('/api/backups')).json;
    assert.equal(days.length, 1);
    assert.deepEqual((await plim.api('/api/backupread', { day: days[0].day })).json, doc);

    const backup = await plim.api('/api/backupfile', { name: 'גיבוי קופה ☕', data: doc });
    const backupPath = path.join(plim.outputDir, 'גיבוי קופה ☕.plim');
    assert.deepEqual(backup.json, { path: nativePath(backupPath) });
    assert.deepEqual(JSON.parse(read(backupPath)), doc);
    const csv = await plim.api('/api/csv', { name: 'מכירות יום ה׳', text: 'מוצר,מחיר\r\nקפה ☕,12\r\n' });
    const csvPath = path.join(plim.outputDir, 'מכירות יום ה׳.csv');
    assert.deepEqual(csv.json, { path: nativePath(csvPath) });
    assert.equal(read(csvPath).toString(), '\ufeffמוצר,מחיר\r\nקפה ☕,12\r\n');
    assert.deepEqual(entries(plim.outputDir), ['גיבוי קופה ☕.plim', 'מכירות יום ה׳.csv']);
    if (OPENERS_SKIP) return;
    await waitFor(() => shownPaths(plim).length === 1 && openedPaths(plim).length === 1);
    assert.deepEqual(shownPaths(plim), [backupPath]);
    assert.deepEqual(openedPaths(plim), [csvPath]);
  }));
