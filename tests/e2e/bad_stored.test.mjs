// Bad stored files: a "data.json", "prefs.json" or daily copy that is cut off, not JSON, a bare
// number, or very large. The program starts, "/api/state" answers, and no file is rewritten
// until the seller's next change.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { makeHome } from './lib/harness.mjs';
import { NOT_FOUND, localDay, withPlim } from './lib/store.mjs';

const digest = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

function sale(items) {
  return { id: 's1', day: '2025-01-01', items: Array.from({ length: items }, (_, i) => ({ p: `p${i}`, n: 1, price: 5 })), pay: 'cash' };
}
const products = (count) => Array.from({ length: count }, (_, i) => ({ id: `p${i}`, name: `מוצר ${i}`, price: i % 50, color: '#ff8800' }));

// 39 MiB of valid JSON: a year of sales and more.
function large() {
  const one = JSON.stringify(sale(20));
  const count = Math.ceil((39 * 1024 * 1024) / (one.length + 1));
  return `{"products":${JSON.stringify(products(50))},"sales":[${Array(count).fill(one).join(',')}]}`;
}

const valid = JSON.stringify({ products: products(3), sales: [sale(2)], settings: {} });

// [what, content, what /api/state gives as data: null, or a check of the value]
const DATA_CASES = [
  ['cut off', valid.slice(0, valid.length - 7), null],
  ['not JSON', 'this is no JSON {', null],
  ['empty', '', null],
  ['a JSON number', '42', (d) => d === 42],
  ['a sale of 10,000 items', JSON.stringify({ products: products(3), sales: [sale(10000)], settings: {} }), (d) => d.sales[0].items.length === 10000],
  ['5,000 products', JSON.stringify({ products: products(5000), sales: [], settings: {} }), (d) => d.products.length === 5000],
  ['39 MiB of valid JSON', large(), (d) => d.sales.length > 10000],
  ['nested 100,000 deep', `${'['.repeat(100000)}${']'.repeat(100000)}`, (d) => Array.isArray(d)],
];

test('a bad or huge data.json: the program starts, answers its state, and leaves the file alone', async (t) => {
  for (const [what, content, expected] of DATA_CASES) {
    await t.test(what, async () => {
      const dirs = makeHome();
      const config = path.join(dirs.config, 'DralenPlim');
      const file = path.join(config, 'data.json');
      fs.mkdirSync(config, { recursive: true });
      fs.writeFileSync(file, content);
      const before = digest(file);
      await withPlim({ dirs }, async (plim) => {
        const state = await plim.api('/api/state');
        assert.equal(state.status, 200);
        if (expected === null) assert.equal(state.json.data, null);
        else assert.ok(expected(state.json.data));
        assert.deepEqual(state.json.prefs, { accepted: false });
        assert.equal((await plim.api('/api/accept', {})).status, 200);
        assert.equal((await plim.api('/api/backups')).status, 200);
        assert.equal(digest(file), before, 'data.json untouched');
        assert.deepEqual(fs.readdirSync(config).sort(), ['data.json', 'prefs.json'], 'no daily copy made of it');
      });
    });
  }
});

test('the seller\'s next change replaces a broken data.json', () => {
  const dirs = makeHome();
  const file = path.join(dirs.config, 'DralenPlim', 'data.json');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, '{"sales": [');
  return withPlim({ dirs }, async (plim) => {
    assert.equal((await plim.api('/api/state')).json.data, null);
    assert.equal((await plim.api('/api/data', valid)).status, 200);
    assert.equal(fs.readFileSync(file, 'utf8'), valid);
  });
});

const PREFS_CASES = [
  ['cut off', '{\n "accepted": tr', { accepted: false }],
  ['not JSON', 'accepted=true', { accepted: false }],
  ['a JSON number', '1', { accepted: false }],
  ['an array', '[true]', { accepted: false }],
  ['members of the wrong type', '{"accepted":"yes","seen":[1]}', { accepted: false }],
  ['one good member', '{"accepted":1,"seen":{"ad1":true}}', { accepted: false, seen: { ad1: true } }],
  // Once a crash of the JSON library's tree; a member that the preferences do not have is never
  // decoded, however deep.
  ['nested 100,000 deep', `{"accepted":true,"x":${'['.repeat(100000)}${']'.repeat(100000)},"seen":{}}`, { accepted: true }],
];

test('a bad prefs.json gives the defaults and changes nothing else', async (t) => {
  for (const [what, content, expected] of PREFS_CASES) {
    await t.test(what, async () => {
      const dirs = makeHome();
      const config = path.join(dirs.config, 'DralenPlim');
      fs.mkdirSync(config, { recursive: true });
      fs.writeFileSync(path.join(config, 'prefs.json'), content);
      fs.writeFileSync(path.join(config, 'data.json'), valid);
      await withPlim({ dirs }, async (plim) => {
        const state = await plim.api('/api/state');
        assert.equal(state.status, 200);
        assert.deepEqual(state.json.prefs, expected);
        assert.deepEqual(state.json.data, JSON.parse(valid));
        assert.equal((await plim.api('/api/news')).status, 200);
        assert.equal(fs.readFileSync(path.join(config, 'prefs.json'), 'utf8'), content, 'prefs.json untouched');
        assert.equal(fs.readFileSync(path.join(config, 'data.json'), 'utf8'), valid);
      });
    });
  }
});

test('bad daily copies are listed, not served, and today\'s is never rewritten', () => {
  const dirs = makeHome();
  const backups = path.join(dirs.config, 'DralenPlim', 'backups');
  fs.mkdirSync(backups, { recursive: true });
  const today = `data-${localDay()}.json`;
  const copies = { 'data-2025-01-01.json': valid.slice(0, 20), 'data-2025-01-02.json': 'no JSON', 'data-2025-01-03.json': '7', [today]: '{"cut":' };
  for (const [name, content] of Object.entries(copies)) fs.writeFileSync(path.join(backups, name), content);
  return withPlim({ dirs }, async (plim) => {
    assert.equal((await plim.api('/api/state')).status, 200);
    const list = await plim.api('/api/backups');
    assert.deepEqual(list.json.map((b) => b.day), [localDay(), '2025-01-03', '2025-01-02', '2025-01-01']);
    for (const day of ['2025-01-01', '2025-01-02', localDay()]) {
      assert.deepEqual((await plim.api('/api/backupread', { day })).json, { error: NOT_FOUND }, day);
    }
    assert.equal((await plim.api('/api/backupread', { day: '2025-01-03' })).body, '7\n');
    assert.equal((await plim.api('/api/data', valid)).status, 200);
    for (const [name, content] of Object.entries(copies)) assert.equal(fs.readFileSync(path.join(backups, name), 'utf8'), content, name);
  });
});
