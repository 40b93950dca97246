// The register page over bad or huge stored files: it loads an empty or normalised register
// without a script error, and saves nothing until the seller changes something.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { closeBrowser, documentOf, homeWith, onRegister, product } from './lib/page.mjs';

after(closeBrowser);

const digest = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
const NOW = new Date('2025-03-07T10:00:00+02:00').getTime();

const products = (count) => Array.from({ length: count }, (_, i) => product(`p${i}`, `מוצר ${i}`, (i % 40) + 1));
const saleOf = (items, i = 0) => ({
  id: `s${i}`, ts: NOW - 3600000, day: '2025-03-07', total: items * 5, method: 'cash', given: 0, disc: 0, note: '', void: false,
  items: Array.from({ length: items }, (_, k) => ({ p: `p${k % 3}`, name: `מוצר ${k % 3}`, price: 5, qty: 1 })),
});
const good = JSON.stringify(documentOf({ products: products(3), sales: [saleOf(2)] }));

function large() {
  const one = JSON.stringify(saleOf(20));
  const count = Math.ceil((39 * 1024 * 1024) / (one.length + 1));
  const doc = documentOf({ products: products(50) });
  return JSON.stringify(doc).replace('"sales":[]', `"sales":[${Array(count).fill(one).join(',')}]`);
}

// [what, data.json, prefs.json, how many product tiles the page should show: the register keeps
// at most 400 products]
const CASES = [
  ['data.json cut off', good.slice(0, -9), '{"accepted":true}', 0],
  ['data.json not JSON', 'no JSON here {', '{"accepted":true}', 0],
  ['data.json a JSON number', '42', '{"accepted":true}', 0],
  ['a sale of 10,000 items', JSON.stringify(documentOf({ products: products(3), sales: [saleOf(10000)] })), '{"accepted":true}', 3],
  ['5,000 products', JSON.stringify(documentOf({ products: products(5000) })), '{"accepted":true}', 400],
  ['39 MiB of valid JSON', large(), '{"accepted":true}', 50],
  ['prefs.json cut off', good, '{"accepted": tr', 3],
  ['prefs.json a JSON number', good, '7', 3],
];

test('the page loads bad and huge stored documents without a script error and saves nothing', async (t) => {
  for (const [what, data, prefs, tiles] of CASES) {
    await t.test(what, async () => {
      const dirs = homeWith({ data, accepted: false });
      const config = path.join(dirs.config, 'DralenPlim');
      fs.writeFileSync(path.join(config, 'prefs.json'), prefs);
      const before = { data: digest(path.join(config, 'data.json')), prefs: digest(path.join(config, 'prefs.json')) };
      await onRegister({ dirs, clock: NOW }, async (reg) => {
        const saves = [];
        reg.page.on('request', (r) => { if (r.url().endsWith('/api/data')) saves.push(r.url()); });
        await reg.page.clock.runFor(5000);
        assert.deepEqual(reg.errors, [], 'no script error');
        assert.equal(await reg.page.locator('#tiles [data-p]').count(), tiles);
        assert.deepEqual(saves, [], 'nothing saved before a change');
        assert.equal(digest(path.join(config, 'data.json')), before.data, 'data.json untouched');
        if (!prefs.startsWith('{"accepted":true')) assert.equal(await reg.page.locator('#about').isVisible(), true, 'the terms are asked again');
        else assert.equal(digest(path.join(config, 'prefs.json')), before.prefs);
      });
    });
  }
});
