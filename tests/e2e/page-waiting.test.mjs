// The cart that survives a reload and a restart, and the carts that wait, on the real program.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { closeBrowser, documentOf, homeWith, onRegister, product } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const STALL = documentOf({
  products: [product('c', 'קפה', 8), product('t', 'תה', 5), product('b', 'בייגלה', 7)],
});
// 14:05 on a weekday, local time.
const AT = new Date(2024, 2, 5, 14, 5).getTime();

const draftOf = (reg) => {
  const file = path.join(reg.plim.configDir, 'draft.json');
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null;
};
const draftWhen = (reg, ok) => waitFor(() => { const d = draftOf(reg); return d && ok(d) ? d : null; });

// The cart as the seller sees it: its lines, the amount to pay and the discount line.
async function cartOf(page) {
  return {
    lines: await page.locator('#items .ci').evaluateAll((rows) =>
      rows.map((r) => r.querySelector('.ciN').textContent + ' ×' + r.querySelector('.qty b').textContent)),
    tot: await page.locator('#tot').textContent(),
    disc: await page.locator('#discTxt').textContent(),
  };
}

const tile = (page, id) => page.locator(`#tiles [data-p="${id}"]`).click();

async function discount(page, typed) {
  await page.locator('#discBtn').click();
  await page.locator('#padDlg').waitFor();
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
}

test('a cart of three lines with a discount survives a reload and a restart, and a sale empties it', async () => {
  const dirs = homeWith({ data: STALL });
  const want = { lines: ['קפה ×2', 'תה ×1', 'בייגלה ×1'], tot: '23 ₪', disc: 'הנחה 5 ₪ (מתוך 28 ₪)' };
  await onRegister({ dirs }, async (reg) => {
    const { page } = reg;
    for (const id of ['c', 'c', 't', 'b']) await tile(page, id);
    await discount(page, '5');
    assert.deepEqual(await cartOf(page), want);
    const stored = await draftWhen(reg, (d) => d.cart.length === 3 && d.disc === 5);
    assert.deepEqual(stored, {
      version: 1, disc: 5, waiting: [], sales: [],
      cart: [{ p: 'c', name: 'קפה', price: 8, qty: 2 }, { p: 't', name: 'תה', price: 5, qty: 1 }, { p: 'b', name: 'בייגלה', price: 7, qty: 1 }],
    });

    const state = page.waitForResponse((r) => r.url().endsWith('/api/state'));
    await page.reload();
    await state;
    await page.locator('#items .ci').first().waitFor();
    assert.deepEqual(await cartOf(page), want, 'after a reload');
    assert.equal(await reg.toast(), 'הסל שהיה פתוח חזר');
  });

  await onRegister({ dirs, clock: Date.now() }, async (reg) => {
    await reg.page.locator('#items .ci').first().waitFor();
    assert.deepEqual(await cartOf(reg.page), want, 'after a restart of the program');
    assert.equal(await reg.toast(), 'הסל שהיה פתוח חזר');

    // A change made just before the window goes is sent as it goes, not lost with its timer (the
    // clock stands still, so the timer cannot send it).
    await reg.page.clock.pauseAt(Date.now() + 1000);
    await tile(reg.page, 'b');
    await reg.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    await draftWhen(reg, (d) => d.cart.length === 3 && d.cart[2].qty === 2);
    await reg.page.clock.resume();
    const again = reg.page.waitForResponse((r) => r.url().endsWith('/api/state'));
    await reg.page.reload();
    await again;
    await reg.page.locator('#items .ci').first().waitFor();
    assert.deepEqual((await cartOf(reg.page)).lines, ['קפה ×2', 'תה ×1', 'בייגלה ×2']);

    await reg.page.locator('.paygrid [data-m="card"]').click();
    const doc = await reg.storedWhen((d) => d.sales.length === 1);
    assert.deepEqual(doc.sales[0].items.map((i) => i.qty), [2, 1, 2]);
    assert.equal(doc.sales[0].total, 30);
    // The emptied cart is written at once, not after the typing delay.
    await draftWhen(reg, (d) => d.cart.length === 0 && d.disc === 0);

    await reg.page.reload();
    await reg.page.locator('#items .empty').waitFor();
    assert.notEqual(await reg.toast(), 'הסל שהיה פתוח חזר', 'a paid cart never comes back');
    assert.deepEqual(reg.errors, []);
  });
});

test('carts wait as chips, come back by a click, at most nine, and a resumed cart sells', async () => {
  await onRegister({ data: STALL, clock: AT }, async (reg) => {
    const { page } = reg;
    const chips = () => page.locator('#waits .wchip').allTextContents();
    assert.equal(await page.locator('#waitBtn').isDisabled(), true, 'nothing to park in an empty cart');

    await tile(page, 'c');
    await page.locator('#waitBtn').click();
    assert.deepEqual((await cartOf(page)).lines, []);
    await tile(page, 't');
    await tile(page, 't');
    await discount(page, '1');
    await page.clock.runFor(60000);
    await page.locator('#waitBtn').click();
    assert.deepEqual(await chips(), ['⏸ 14:05 · 8 ₪', '⏸ 14:06 · 9 ₪']);
    await tile(page, 'b');
    await reg.shot('waiting-carts');

    // Back comes the first; the open cart takes its turn at the end of the queue.
    await page.locator('#waits .wchip').first().click();
    assert.deepEqual((await cartOf(page)).lines, ['קפה ×1']);
    assert.deepEqual(await chips(), ['⏸ 14:06 · 9 ₪', '⏸ 14:06 · 7 ₪']);
    await page.locator('#waits .wchip').first().click();
    assert.deepEqual(await cartOf(page), { lines: ['תה ×2'], tot: '9 ₪', disc: 'הנחה 1 ₪ (מתוך 10 ₪)' }, 'with its discount');
    assert.deepEqual(await chips(), ['⏸ 14:06 · 7 ₪', '⏸ 14:06 · 8 ₪']);

    await page.locator('.paygrid [data-m="app"]').click();
    const doc = await reg.storedWhen((d) => d.sales.length === 1);
    assert.deepEqual([doc.sales[0].items, doc.sales[0].disc, doc.sales[0].total, doc.sales[0].method],
      [[{ p: 't', name: 'תה', price: 5, qty: 2 }], 1, 9, 'app']);
    assert.deepEqual(await chips(), ['⏸ 14:06 · 7 ₪', '⏸ 14:06 · 8 ₪'], 'the sale leaves the waiting carts alone');

    for (let i = 0; i < 7; i++) {
      await tile(page, 'c');
      await page.locator('#waitBtn').click();
    }
    assert.equal((await chips()).length, 9);
    await tile(page, 't');
    await page.locator('#waitBtn').click();
    assert.match(await reg.toast(), /^אפשר להחזיק עד 9 סלים בהמתנה/);
    assert.deepEqual((await cartOf(page)).lines, ['תה ×1'], 'the tenth stays open');
    assert.equal((await chips()).length, 9);

    const draft = await draftWhen(reg, (d) => d.waiting.length === 9 && d.cart.length === 1);
    assert.deepEqual(draft.waiting.slice(0, 2).map((w) => [w.cart.length, w.disc]), [[1, 0], [1, 0]]);
    const state = page.waitForResponse((r) => r.url().endsWith('/api/state'));
    await page.reload();
    await state;
    await page.locator('#waits .wchip').first().waitFor();
    assert.equal((await chips()).length, 9, 'the waiting carts survive too');
    assert.deepEqual(reg.errors, []);
  });
});
