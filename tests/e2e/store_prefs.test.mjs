// The preferences: terms accepted and announcements closed, through the real executable.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { BAD_BODY, read, withPlim } from './lib/store.mjs';

const prefsFile = (plim) => path.join(plim.configDir, 'prefs.json');

test('accepting the terms writes the exact file form and survives a restart', async () => {
  let dirs;
  await withPlim({}, async (plim) => {
    dirs = plim.dirs;
    assert.deepEqual((await plim.api('/api/state')).json.prefs, { accepted: false });
    const res = await plim.api('/api/accept', {});
    assert.equal(res.body, '{"ok":true}\n');
    assert.equal(read(prefsFile(plim)).toString(), '{\n "accepted": true\n}');
  });
  await withPlim({ dirs }, async (plim) => {
    assert.deepEqual((await plim.api('/api/state')).json.prefs, { accepted: true });
    assert.equal((await plim.api('/api/accept')).status, 200);  // a GET without a body does the same
  });
});

test('closed announcements are recorded once, in byte order, when 1 to 79 bytes long', () =>
  withPlim({}, async (plim) => {
    const ids = ['b', 'news-2025-03', 'Z', 'b', 'א', '"<&>"'];
    for (const id of ids) assert.deepEqual((await plim.api('/api/adseen', { id })).json, { ok: true });
    const long79 = 'x'.repeat(78) + 'y';
    const long80 = 'x'.repeat(79) + 'z';
    const hebrew80 = 'א'.repeat(40);  // 40 letters, 80 bytes
    for (const body of [{ id: long79 }, { id: long80 }, { id: hebrew80 }, { id: '' }, { id: null }, {}, null, { ID: 'upper' }]) {
      assert.equal((await plim.api('/api/adseen', body)).status, 200, JSON.stringify(body));
    }
    assert.equal(read(prefsFile(plim)).toString(), [
      '{',
      ' "accepted": false,',
      ' "seen": {',
      '  "\\"<&>\\"": true,',
      '  "Z": true,',
      '  "b": true,',
      '  "news-2025-03": true,',
      '  "upper": true,',
      `  "${long79}": true,`,
      '  "א": true',
      ' }',
      '}',
    ].join('\n'));
    const state = await plim.api('/api/state');
    assert.match(state.body, /"prefs":\{"accepted":false,"seen":\{"\\"\\u003c\\u0026\\u003e\\"":true,"Z":true,/);
  }));

test('a bad announcement body is refused and the file is not touched', () =>
  withPlim({}, async (plim) => {
    await plim.api('/api/adseen', { id: 'kept' });
    const before = read(prefsFile(plim)).toString();
    const mtime = fs.statSync(prefsFile(plim)).mtimeMs;
    for (const body of ['', 'junk', '{"id":', '{"id": 5}', '{"id": true}', '{"id": ["a"]}', '[]', '"id"']) {
      const res = await plim.api('/api/adseen', body, { method: 'POST' });
      assert.equal(res.status, 400, body);
      assert.deepEqual(res.json, { error: BAD_BODY }, body);
    }
    assert.equal(read(prefsFile(plim)).toString(), before);
    assert.equal(fs.statSync(prefsFile(plim)).mtimeMs, mtime);
  }));

test('a damaged file keeps what can be read, and the next save writes it clean', () =>
  withPlim({}, async (plim) => {
    fs.mkdirSync(plim.configDir, { recursive: true });
    const cases = [
      ['{"accepted": "yes", "seen": {"a": true}}', { accepted: false, seen: { a: true } }],
      ['{"accepted": true, "seen": ["a"], "other": 1}', { accepted: true }],
      ['{"accepted": true', { accepted: false }],
      ['', { accepted: false }],
    ];
    for (const [text, prefs] of cases) {
      fs.writeFileSync(prefsFile(plim), text);
      assert.deepEqual((await plim.api('/api/state')).json.prefs, prefs, text);
    }
    fs.writeFileSync(prefsFile(plim), '{"accepted": "yes", "seen": {"a": true}, "other": 1}');
    await plim.api('/api/accept', {});
    assert.equal(read(prefsFile(plim)).toString(), '{\n "accepted": true,\n "seen": {\n  "a": true\n }\n}');
  }));

test('a failed write is the system\'s own error', () =>
  withPlim({}, async (plim) => {
    fs.mkdirSync(path.join(plim.configDir, 'prefs.json.tmp'), { recursive: true });
    for (const [route, body] of [['/api/accept', {}], ['/api/adseen', { id: 'a' }]]) {
      const res = await plim.api(route, body);
      assert.equal(res.status, 400, route);
      assert.match(res.json.error, /prefs\.json\.tmp/, route);
      assert.doesNotMatch(res.json.error, /[\u0590-\u05ff]/, route);
    }
    assert.equal(fs.existsSync(prefsFile(plim)), false);
  }));

test('an acceptance and closed announcements arriving together all survive', () =>
  withPlim({}, async (plim) => {
    const ids = Array.from({ length: 30 }, (_, i) => `ad-${String(i).padStart(2, '0')}`);
    const replies = await Promise.all([
      ...ids.slice(0, 15).map((id) => plim.api('/api/adseen', { id })),
      plim.api('/api/accept', {}),
      ...ids.slice(15).map((id) => plim.api('/api/adseen', { id })),
    ]);
    assert.ok(replies.every((r) => r.status === 200));
    const prefs = (await plim.api('/api/state')).json.prefs;
    assert.equal(prefs.accepted, true);
    assert.deepEqual(Object.keys(prefs.seen), ids);
  }));
