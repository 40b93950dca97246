// The slips of a busy stall that the page catches: a code scanned into the cash field or into an
// open question, Tab wandering behind a dialog, amounts a sale cannot keep, a product deleted by a
// stray tap.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { onRegister, closeBrowser, documentOf, product } from './lib/page.mjs';

after(closeBrowser);

const NOW = new Date('2024-03-05T10:00:00');
const STALL = documentOf({
  products: [product('cof', 'קפה', 8, { code: '111' }), product('tea', 'תה', 5), product('cake', 'עוגה', 12)],
});

// Runs `body` on the stall, its clock at NOW; `options` as onRegister's.
const open = (...args) => {
  const body = args.pop();
  return onRegister({ data: STALL, clock: NOW, ...args[0] }, body);
};
const tile = (page, id) => page.locator(`.tile[data-p="${id}"]`).click();
// A barcode scanner: the characters and the Enter a few milliseconds apart.
const scan = (page, code) => page.keyboard.type(code + '\n', { delay: 2 });
const focusedIn = (page, sel) => page.evaluate((s) => !!document.activeElement.closest(s), sel);

async function openCash(page) {
  await page.locator('[data-m="cash"]').click();
  await page.waitForFunction(() => document.activeElement.id === 'cGiven');
}

test('a code scanned into "כמה קיבלתי?" asks before the sale, and a second scan finishes nothing', async () => {
  await open(async (reg) => {
    const { page } = reg;
    await tile(page, 'cake');
    await openCash(page);
    await scan(page, '96385074');
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#askTitle').innerText(), 'לקבל 96,385,074 ₪?');
    assert.equal(await page.locator('#askText').innerText(),
      'זה הרבה יותר מהסכום לתשלום, 12 ₪: העודף יהיה 96,385,062 ₪. אם נסרק ברקוד לשדה, חוזרים ומקלידים את הסכום.');
    await page.waitForFunction(() => document.activeElement.id === 'askNo');
    // A second scan finishes nothing: its Enter is swallowed, or, from a slow machine, backs out.
    await scan(page, '12345678');
    if (await page.locator('#askDlg').isVisible()) await page.locator('#askNo').click();
    assert.equal(await page.locator('#cashDlg').isVisible(), true, 'back in the cash dialog');
    assert.equal(await page.locator('#items .ci').count(), 1, 'the sale is still open');
    await page.waitForFunction(() => document.activeElement.id === 'cGiven');
    await page.locator('#cGiven').fill('20');
    await page.keyboard.press('Enter');
    assert.equal(await reg.sold(), '✓ מכירה של 12 ₪ (מזומן) · עודף 8 ₪');

    // Up to ten times the total and 1,000 ₪ more is taken as it is; beyond it, a seller who means it confirms.
    for (const [given, asks] of [['1120', false], ['1121', true]]) {
      await tile(page, 'cake');
      await openCash(page);
      await page.keyboard.type(given);
      await page.keyboard.press('Enter');
      if (asks) {
        await page.locator('#askYes').waitFor();
        assert.equal(await page.locator('#askYes').innerText(), '✓ כן, התקבלו 1,121 ₪');
        await page.locator('#askYes').click();
      }
      assert.equal(await page.locator('#cashDlg').isVisible(), false, given);
    }
    const d = await reg.storedWhen((x) => x.sales.length === 3);
    assert.deepEqual(d.sales.map((s) => [s.total, s.given]), [[12, 20], [12, 1120], [12, 1121]]);
  });
});

test('"לבטל את המכירה?" starts on "חזרה", and a scan while it shows voids nothing', async () => {
  await open(async (reg) => {
    const { page } = reg;
    await tile(page, 'cof');
    await page.locator('[data-m="card"]').click();
    await page.locator('#last [data-v]').click();
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#askNo').innerText(), 'חזרה');
    await page.waitForFunction(() => document.activeElement.id === 'askNo');
    await page.evaluate(() => document.addEventListener('keydown', (e) => { window.__lastKeyAt = e.timeStamp; }, true));
    await scan(page, '111');
    // Its Enter was swallowed, or, from a slow machine, pressed the way back; either way a
    // seller's own Enter, a moment later, presses the focused button: the way back. A moment is
    // 100 ms after the scan's last key, on the clock of the keys' own times.
    if (await page.locator('#askDlg').isVisible()) {
      await page.waitForFunction(() => new Event('now').timeStamp - window.__lastKeyAt > 100);
      await page.keyboard.press('Enter');
    }
    assert.equal(await page.locator('#askDlg').isVisible(), false);
    assert.equal(await page.locator('#last .lrow.v').count(), 0);
    assert.deepEqual(await page.locator('#items .ci').count(), 0, 'the scan behind the question added nothing');
    const d = await reg.storedWhen((x) => x.sales.length === 1);
    assert.equal(d.sales[0].void, false);

    // Even with the focus moved onto the confirming button, an Enter straight after another key
    // (as a scanner sends it) is kept from it; one on its own is not.
    await page.locator('#last [data-v]').click();
    await page.waitForFunction(() => document.activeElement.id === 'askNo');
    const kept = await page.evaluate(() => {
      const yes = document.getElementById('askYes');
      yes.focus();
      const key = (k) => {
        const e = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
        yes.dispatchEvent(e);
        return e.defaultPrevented;
      };
      return [key('1'), key('Enter')];
    });
    assert.deepEqual(kept, [false, true]);
  });
});

test('Tab stays inside the open dialog and the page behind it is inert', async () => {
  await open({ accepted: false }, async (reg) => {
    const { page } = reg;
    // The first-run terms: the focus on the checkbox, the header behind out of reach.
    await page.locator('#about').waitFor();
    await page.waitForFunction(() => document.activeElement.id === 'agree');
    assert.equal(await page.locator('header.top').evaluate((el) => el.inert), true);
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
      assert.equal(await focusedIn(page, '#about'), true, `Tab ${i + 1}`);
    }
    await page.locator('#zBtn').click({ force: true, timeout: 1000 }).catch(() => {});
    assert.equal(await page.locator('#zDlg').isVisible(), false, 'the button behind is out of reach');
    await page.locator('#agree').check();
    await page.locator('#startBtn').click();
    assert.equal(await page.locator('#about').isVisible(), false);
    assert.equal(await page.locator('header.top').evaluate((el) => el.inert), false, 'the page is live again');

    // The cash dialog, and a question over it: each holds the focus while it is on top.
    await tile(page, 'tea');
    await openCash(page);
    for (let i = 0; i < 10; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await focusedIn(page, '#cashDlg'), true, `cash, Tab ${i + 1}`);
    }
    await page.locator('#cGiven').fill('9999');
    await page.locator('#cOk').click();
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#cashDlg').evaluate((el) => el.inert), true, 'the dialog under the question');
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await focusedIn(page, '#askDlg'), true, `question, Tab ${i + 1}`);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#cashDlg').evaluate((el) => el.inert), false);
    await page.waitForFunction(() => document.activeElement.id === 'cOk', null, { timeout: 2000 });
    assert.deepEqual(reg.errors, []);
  });
});

test('an amount beyond what a sale keeps is refused with a message, never stored as another', async () => {
  await open(async (reg) => {
    const { page } = reg;
    const free = async (typed) => {
      await page.locator('#freeT').click();
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
    };
    const lines = () => page.locator('#items .ciS').allInnerTexts();
    const cases = [
      ['20000000', 'סכום חופשי יכול להגיע עד 10,000,000 ₪.'],
      ['123456789', 'סכום חופשי יכול להגיע עד 10,000,000 ₪.'],
      ['10000000', null],
    ];
    for (const [typed, refused] of cases) {
      const before = await lines();
      await free(typed);
      if (refused) {
        assert.equal(await reg.toast(), refused, typed);
        assert.deepEqual(await lines(), before, `${typed}: the cart is as it was`);
      } else {
        assert.deepEqual(await lines(), [...before, '10,000,000 ₪'], typed);
      }
    }
    // Ten of those make the most one sale may total; anything more is refused, a line or a unit.
    for (let i = 1; i < 10; i++) await free('10000000');
    assert.equal(await page.locator('#tot').innerText(), '100,000,000 ₪');
    for (const more of [() => free('1'), () => tile(page, 'tea'), () => page.locator('.ci[data-i="0"] [data-q="1"]').click()]) {
      await page.evaluate(() => { document.getElementById('toast').hidden = true; });
      await more();
      assert.equal(await reg.toast(), 'מכירה אחת יכולה להגיע עד 100,000,000 ₪. אפשר לסיים אותה ולהמשיך בסל חדש.');
      assert.equal(await page.locator('#tot').innerText(), '100,000,000 ₪');
    }
    await page.locator('[data-m="card"]').click();
    const d = await reg.storedWhen((x) => x.sales.length === 1);
    assert.equal(d.sales[0].total, 100000000);
    assert.ok(d.sales[0].items.every((it) => it.price === 10000000 && it.qty === 1));
  });
});

test('🗑 deletes a product with a message whose "↩ החזרה" puts it back in its place for 12 s', async () => {
  await open(async (reg) => {
    const { page } = reg;
    const names = () => page.locator('#prods [data-k="name"]').evaluateAll((els) => els.map((el) => el.value));
    await reg.tab('pr');
    await page.locator('.prow[data-p="tea"] [data-x]').click();
    assert.deepEqual(await names(), ['קפה', 'עוגה']);
    assert.equal(await reg.toast(), 'המוצר "תה" נמחק.');
    await reg.storedWhen((x) => x.products.length === 2);
    await page.locator('#toastBtns .btn', { hasText: '↩ החזרה' }).click();
    assert.deepEqual(await names(), ['קפה', 'תה', 'עוגה']);
    const d = await reg.storedWhen((x) => x.products.length === 3);
    assert.deepEqual(d.products.map((p) => p.id), ['cof', 'tea', 'cake']);

    // The offer lasts 12 s; then the product is gone for good. The page's clock stands still
    // but for the runs below, however slowly the machine goes meanwhile.
    await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
    await page.locator('.prow[data-p="cof"] [data-x]').click();
    await page.clock.runFor(11900);
    assert.equal(await reg.toast(), 'המוצר "קפה" נמחק.');
    await page.clock.runFor(200);
    assert.equal(await reg.toast(), null);
    assert.deepEqual(await names(), ['תה', 'עוגה']);
  });
});

test('the words: a % key for a discount, counts grouped like money, and how many sales the table leaves out', async () => {
  const sales = [];
  for (let i = 0; i < 20120; i++) {
    sales.push({ id: `s${i}`, ts: NOW.getTime() - (20120 - i) * 1000, items: [{ p: 'tea', name: 'תה', price: 5, qty: 1 }],
      total: 5, given: 5, method: 'cash' });
  }
  await onRegister({ data: { ...STALL, sales }, clock: NOW }, async (reg) => {
    const { page } = reg;
    assert.equal(await page.locator('#tdN').innerText(), '20,120 מכירות');
    await tile(page, 'cake');
    await page.locator('#discBtn').click();
    for (const k of ['5', '0']) await page.locator(`#pad [data-k="${k}"]`).click();
    await page.locator('#pdPct').click();
    assert.equal(await page.locator('#pdV').innerText(), '50%');
    await page.locator('#pdOk').click();
    assert.equal(await page.locator('#discTxt').innerText(), 'הנחה 6 ₪ (מתוך 12 ₪)');
    await page.locator('#freeT').click();
    assert.equal(await page.locator('#pdPct').isVisible(), false, 'a free amount has no % key');
    await page.keyboard.press('Escape');

    await reg.tab('rep');
    await reg.wholeLists();
    assert.equal(await page.locator('#rCards .card:nth-child(2) b').innerText(), '20,120');
    assert.equal(await page.locator('#rSales tr').count(), 500);
    assert.equal(await page.locator('#rMore').innerText(), 'מוצגות 500 האחרונות מתוך 20,120');
    await page.locator('#rng [data-r="yest"]').click();
    assert.equal(await page.locator('#rMore').isVisible(), false);
  });
});
