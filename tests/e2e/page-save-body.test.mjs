// The body of a save is made of blocks of sales encoded ahead, partly in the page's idle moments:
// whatever the document and its edits, and however far the encoding ahead has come, it must be
// byte for byte JSON.stringify of the document, and so must "data.json" after the save.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { onRegister, closeBrowser, documentOf, product } from './lib/page.mjs';

after(closeBrowser);

// A small seeded generator, so that a failing case can be run again.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Texts that JSON.stringify writes in every way it can: escapes, control characters, Hebrew,
// emoji and half of one, and the characters a reply form would escape.
const PIECES = ['קפה', ' ', '"', '\\', '\n', '\u0001', '☕', '🍰', '\ud83c', '<', '&', '\u2028', 'a', '7'];

function text(rnd, most) {
  let s = '';
  for (let n = Math.floor(rnd() * most); n > 0; n--) s += PIECES[Math.floor(rnd() * PIECES.length)];
  return s;
}

function register(seed, sales) {
  const rnd = random(seed);
  const products = [];
  for (let i = 0; i < 12; i++) products.push(product('p' + i, text(rnd, 6) || 'מוצר', Math.round(rnd() * 5000) / 100, { stock: 100 }));
  const list = [];
  const day0 = Date.UTC(2024, 0, 1, 8);
  for (let i = 0; i < sales; i++) {
    const p = products[Math.floor(rnd() * products.length)];
    const ts = day0 + i * 600000;
    list.push({
      id: 's' + i, ts, day: new Date(ts).toISOString().slice(0, 10),
      items: [{ p: p.id, name: p.name, price: p.price, qty: 1 + Math.floor(rnd() * 3) }],
      disc: 0, total: p.price, method: 'card', given: p.price, note: text(rnd, 3), void: rnd() < 0.05,
    });
  }
  return documentOf({ products, sales: list, settings: { name: text(rnd, 8), stock: true } });
}

// In the page: random edits of the document, with the encoding ahead let run for a random while
// between them; after each, the body of a save against JSON.stringify of the document.
async function editAndCompare(page, seed, steps) {
  return page.evaluate(async ([seed0, count]) => {
    let s = seed0 >>> 0;
    const rnd = () => {
      s = (s * 1664525 + 1013904223) >>> 0;
      return s / 4294967296;
    };
    const pick = (a) => a[Math.floor(rnd() * a.length)];
    const idle = () => new Promise((resolve) => window.requestIdleCallback(resolve));
    const same = async (what) => {
      const body = new Uint8Array(await documentBody().arrayBuffer());
      const want = new TextEncoder().encode(JSON.stringify(D));
      if (body.length !== want.length) return `${what}: ${body.length} bytes, not ${want.length}`;
      for (let i = 0; i < want.length; i++) if (body[i] !== want[i]) return `${what}: byte ${i} differs`;
      return null;
    };
    const edits = {
      sale() { D.sales.push(Core.sale({ ts: Date.now(), items: [{ p: 'p1', name: 'x"\\🍰', price: 3, qty: 2 }], total: 6, method: 'cash' })); },
      voidOne() { if (D.sales.length) { const x = pick(D.sales); x.void = !x.void; } },
      dropOldest() { D.sales.splice(0, 1 + Math.floor(rnd() * 1500)); },
      newList() { D.sales = D.sales.slice(); },
      replaceOne() { if (D.sales.length) D.sales[Math.floor(rnd() * D.sales.length)] = Core.sale({ ts: 5, total: 1 }); },
      product() { D.products[0].name = 'שם ' + rnd(); D.products[1].stock -= 1; },
      settings() { D.settings.name = '<&>\u2028' + rnd(); },
    };
    const names = Object.keys(edits);
    let fault = await same('as loaded');
    for (let i = 0; i < count && !fault; i++) {
      const name = pick(names);
      edits[name]();
      for (let n = Math.floor(rnd() * 4); n > 0; n--) await idle();
      fault = await same(`after edit ${i} (${name})`);
    }
    return fault;
  }, [seed, steps]);
}

test('the body of a save is JSON.stringify of the document, before, while and after the blocks are encoded ahead', async () => {
  // Around the size of a block (1000 sales) and across several.
  for (const [seed, sales] of [[1, 0], [2, 999], [3, 1000], [4, 1001], [5, 4321]]) {
    await onRegister({ data: register(seed, sales) }, async (reg) => {
      assert.equal(await editAndCompare(reg.page, seed, 25), null, `seed ${seed}, ${sales} sales`);
      assert.deepEqual(reg.errors, []);
    });
  }
});

test('a sale made while the blocks are still being encoded ahead is saved whole, byte for byte', async () => {
  await onRegister({ data: register(7, 6000) }, async (reg) => {
    const { page } = reg;
    // Straight after the load: most blocks are not encoded yet.
    await page.locator('.tile[data-p="p3"]').click();
    await page.locator('[data-m="card"]').click();
    const stored = await reg.storedWhen((d) => d.sales.length === 6001);
    const want = await page.evaluate(() => JSON.stringify(D));
    assert.equal(fs.readFileSync(reg.dataPath, 'utf8'), want);
    assert.equal(stored.products.find((p) => p.id === 'p3').stock, 99);
    assert.deepEqual(reg.errors, []);
  });
});

test("an archive month's body, made in slices the same way, is JSON.stringify of its call, byte for byte", async () => {
  await onRegister({ data: register(8, 2500) }, async (reg) => {
    const faults = await reg.page.evaluate(async () => {
      const out = [];
      for (const n of [0, 1, 999, 1000, 1001, 2500]) {
        const doc = Core.archiveDoc(D, null, D.sales.slice(0, n));
        const body = new Uint8Array(await (await archiveBody('2024-01', doc)).arrayBuffer());
        const want = new TextEncoder().encode(JSON.stringify({ month: '2024-01', data: doc }));
        if (body.length !== want.length || body.some((b, i) => b !== want[i])) out.push(`${n} sales`);
      }
      return out;
    });
    assert.deepEqual(faults, []);
    assert.deepEqual(reg.errors, []);
  });
});
