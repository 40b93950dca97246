// Selling from the keyboard and a barcode scanner, the payment shortcuts, and product codes on the
// products pane, on the real program.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { closeBrowser, documentOf, onRegister, product } from './lib/page.mjs';

after(closeBrowser);

const EAN = '7290001234567';
const STALL = documentOf({
  products: [
    product('c', 'קפה', 8, { code: EAN }),
    product('t', 'תה', 5, { code: 'T5' }),
    product('b', 'בייגלה', 7),
  ],
});

const lines = (page) => page.locator('#items .ci').evaluateAll((rows) =>
  rows.map((r) => r.querySelector('.ciN').textContent + ' ×' + r.querySelector('.qty b').textContent + ' ' +
    r.querySelector('.ciS').textContent));

// A scanner: every key of the code and Enter in one burst, well within 50 ms.
function scan(page, code) {
  return page.evaluate((keys) => {
    const t0 = performance.now();
    for (const key of keys) {
      const target = document.activeElement || document.body;
      target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    }
    return performance.now() - t0;
  }, [...code, 'Enter']);
}

test('a scanned code sells its product, a typed number a free amount, an unknown code says so', async () => {
  await onRegister({ data: STALL }, async (reg) => {
    const { page } = reg;
    assert.ok(await scan(page, EAN) < 50);
    assert.deepEqual(await lines(page), ['קפה ×1 8 ₪']);
    await scan(page, EAN);
    assert.deepEqual(await lines(page), ['קפה ×2 16 ₪']);

    // After a click on a button, Enter ends the code and does not press that button again.
    await page.locator('#tiles [data-p="b"]').click();
    await page.keyboard.type('t5');
    await page.keyboard.press('Enter');
    await page.keyboard.type('12.5');
    await page.keyboard.press('Enter');
    assert.deepEqual(await lines(page), ['קפה ×2 16 ₪', 'בייגלה ×1 7 ₪', 'תה ×1 5 ₪', 'סכום חופשי ×1 12.50 ₪']);

    for (const code of ['999999999999', 'AB12']) {
      await page.keyboard.type(code);
      await page.keyboard.press('Enter');
      assert.equal(await reg.toast(), 'לא נמצא מוצר עם הקוד ' + code);
    }
    assert.equal((await lines(page)).length, 4, 'an unknown code, a long number too, adds nothing');

    await page.keyboard.type('72900');
    assert.equal(await page.locator('#codeV').textContent(), '72900');
    await reg.shot('code-typed');
    await page.keyboard.press('Backspace');
    assert.equal(await page.locator('#codeV').textContent(), '7290');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#codeBox').isHidden(), true);
    await page.keyboard.press('Enter');
    assert.equal((await lines(page)).length, 4, 'Esc dropped the code');
    assert.deepEqual(reg.errors, []);
  });
});

test('F2, F3 and F4 pay; nothing fires while the cash dialog or a products field has the focus', async () => {
  await onRegister({ data: STALL }, async (reg) => {
    const { page } = reg;
    assert.deepEqual(await page.locator('.paygrid kbd').allTextContents(), ['F2', 'F3', 'F4']);
    await page.keyboard.press('F2');
    assert.equal(await page.locator('#cashDlg').isHidden(), true, 'an empty cart has nothing to pay');

    await page.locator('#tiles [data-p="t"]').click();
    await page.keyboard.press('F2');
    await page.locator('#cashDlg').waitFor();
    await page.waitForFunction(() => document.activeElement.id === 'cGiven');
    await page.keyboard.type('T5');
    await page.keyboard.press('F3');
    assert.equal(await page.locator('#cGiven').inputValue(), '5', 'the number field takes the digit');
    assert.equal(await page.locator('#codeBox').isHidden(), true);
    assert.deepEqual(await lines(page), ['תה ×1 5 ₪'], 'the cart is as it was');
    assert.deepEqual(reg.stored()?.sales ?? [], [], 'F3 sold nothing behind the dialog');
    await page.keyboard.press('Escape');
    await page.locator('#cashDlg').waitFor({ state: 'hidden' });

    await reg.tab('pr');
    await page.locator('#prods [data-p="b"] [data-k="name"]').focus();
    await page.keyboard.type('55');
    await page.keyboard.press('Enter');
    await page.keyboard.press('F4');
    await reg.tab('pos');
    assert.deepEqual(await lines(page), ['תה ×1 5 ₪'], 'typing on the products pane sells nothing');

    for (const [key, method, total] of [['F3', 'card', 5], ['F4', 'app', 8]]) {
      await page.keyboard.press(key);
      await page.locator('#items .empty').waitFor();
      const doc = await reg.storedWhen((d) => d.sales.some((s) => s.method === method));
      assert.equal(doc.sales.at(-1).total, total, key);
      await page.locator('#tiles [data-p="c"]').click();
    }
    assert.deepEqual(reg.errors, []);
  });
});

test('the products pane edits codes; a code already taken stays red and is not stored', async () => {
  await onRegister({ data: STALL }, async (reg) => {
    const { page } = reg;
    await reg.tab('pr');
    assert.ok((await page.locator('.prowH').textContent()).includes('קוד'));
    const field = page.locator('#prods [data-p="b"] [data-k="code"]');
    await field.fill('t5');
    let doc = await reg.storedWhen((d) => 'code' in d.products[2]);
    assert.equal(await field.evaluate((el) => el.classList.contains('taken')), true);
    assert.deepEqual(doc.products.map((p) => p.code), [EAN, 'T5', '']);
    await field.fill('b-77');
    doc = await reg.storedWhen((d) => d.products[2].code !== '');
    assert.equal(await field.evaluate((el) => el.classList.contains('taken')), false);
    assert.deepEqual(doc.products.map((p) => p.code), [EAN, 'T5', 'b77']);

    await reg.tab('pos');
    await page.keyboard.type('B77');
    await page.keyboard.press('Enter');
    assert.deepEqual(await lines(page), ['בייגלה ×1 7 ₪']);
    assert.deepEqual(reg.errors, []);
  });
});
