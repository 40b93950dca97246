// The sales screen as a seller uses it: product buttons, free amounts, the discount, cash with the
// change, the other methods, stock, voids and restores, the keypad from the keyboard, the limits of
// one sale, and what reaches "data.json".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { onRegister, closeBrowser, documentOf, product, SIZES } from './lib/page.mjs';

after(closeBrowser);

const NOW = new Date('2024-03-05T10:00:00');
const DAY = '2024-03-05';

// Runs `body` on a register with a few products (and `extra` in its document); the clock stands at
// NOW.
function open(...args) {
  const body = args.pop();
  const [extra = {}, options = {}] = args;
  const data = documentOf({
    products: [
      product('cof', 'קפה', 8, { emoji: '☕', cat: 'שתייה' }),
      product('tea', 'תה', 5, { cat: 'שתייה' }),
      product('cake', 'פרוסת עוגה עם קצפת ותותים טריים מהשוק', 45, { emoji: '🍰', cat: 'מאפים', color: '#e0473f' }),
      product('p37', 'מגש', 37),
      product('p200', 'סל מתנה', 200),
      product('p125', 'חצי', 12.5),
    ],
    ...extra,
  });
  return onRegister({ data, clock: NOW, ...options }, body);
}

const tile = (page, id) => page.locator(`.tile[data-p="${id}"]`);
const cartLines = (page) => page.locator('#items .ci').evaluateAll((rows) => rows.map((r) => r.innerText.replace(/\s+/g, ' ').trim()));

async function typeOnPad(page, text) {
  for (const ch of text) await page.keyboard.press(ch === '⌫' ? 'Backspace' : ch);
}

test('a product pressed three times is one line of 3; free amounts are lines of their own', async () => {
  await open(async (reg) => {
    const { page } = reg;
    for (let i = 0; i < 3; i++) await tile(page, 'cof').click();
    for (const amount of ['12', '7.5']) {
      await page.locator('#freeT').click();
      await typeOnPad(page, amount);
      await page.keyboard.press('Enter');
    }
    await page.locator('#freeT').click();
    await page.keyboard.press('0');
    await page.keyboard.press('Enter');
    assert.deepEqual(await cartLines(page), ['קפה − 3 + 24 ₪', 'סכום חופשי − 1 + 12 ₪', 'סכום חופשי − 1 + 7.50 ₪'], 'an amount of 0 adds nothing');
    assert.equal(await page.locator('#tot').innerText(), '43.50 ₪');

    // Lowering a line keeps the discount; lowering the last line to 0 empties the cart and drops it.
    await page.locator('#discBtn').click();
    await typeOnPad(page, '5');
    await page.keyboard.press('Enter');
    await page.locator('.ci[data-i="0"] [data-q="-1"]').click();
    assert.equal(await page.locator('#discTxt').innerText(), 'הנחה 5 ₪ (מתוך 35.50 ₪)');
    await page.locator('#clrBtn').click();
    assert.deepEqual(await cartLines(page), []);
    assert.equal(await page.locator('#items').innerText(), 'לוחצים על מוצר כדי להוסיף');
    assert.equal(await page.locator('#discTxt').innerText(), '');
    assert.equal(await page.locator('[data-m="card"]').isDisabled(), true, 'no payment on an empty cart');
    await tile(page, 'tea').click();
    await page.locator('#discBtn').click();
    await typeOnPad(page, '2');
    await page.keyboard.press('Enter');
    await page.locator('.ci[data-i="0"] [data-q="-1"]').click();
    await tile(page, 'tea').click();
    assert.equal(await page.locator('#discTxt').innerText(), '', 'the discount went with the last line');
  });
});

test('the discount: in shekels or percent, never above the subtotal', async () => {
  const cases = [
    { typed: '10%', text: 'הנחה 4.50 ₪ (מתוך 45 ₪)', total: '40.50 ₪' },
    { typed: '150%', text: 'הנחה 45 ₪ (מתוך 45 ₪)', total: '0 ₪' },
    { typed: '60', text: 'הנחה 45 ₪ (מתוך 45 ₪)', total: '0 ₪' },
    { typed: '%', text: '', total: '45 ₪' },
  ];
  await open(async (reg) => {
    const { page } = reg;
    await tile(page, 'cake').click();
    for (const c of cases) {
      await page.locator('#discBtn').click();
      await page.locator('#padDlg').waitFor();
      await typeOnPad(page, c.typed);
      await page.keyboard.press('Enter');
      assert.equal(await page.locator('#discTxt').innerText(), c.text, c.typed);
      assert.equal(await page.locator('#tot').innerText(), c.total, c.typed);
    }
  });
});

test('the keypad from the keyboard alone: 9 characters, one point, "%" only for the discount', async () => {
  await open(async (reg) => {
    const { page } = reg;
    await page.locator('#freeT').focus();
    await page.keyboard.press('Enter');
    await page.locator('#padDlg').waitFor();
    await typeOnPad(page, '12.3.4%5678901');
    assert.equal(await page.locator('#pdV').innerText(), '12.345678', 'one point, no percent, nine characters');
    await typeOnPad(page, '⌫⌫');
    assert.equal(await page.locator('#pdV').innerText(), '12.3456');
    await page.keyboard.press('Enter');
    assert.deepEqual(await cartLines(page), ['סכום חופשי − 1 + 12.35 ₪']);
    await reg.shot('sales-cart');

    await page.locator('#discBtn').click();
    await typeOnPad(page, '50%');
    assert.equal(await page.locator('#pdV').innerText(), '50%');
    await reg.shot('keypad');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#padDlg').isVisible(), false);
    assert.equal(await page.locator('#discTxt').innerText(), '', 'closing the keypad otherwise does nothing');
  });
});

test('the cash dialog offers the quick amounts of its total', async () => {
  const cases = [
    { id: 'p37', quick: ['בדיוק', '40 ₪', '50 ₪', '100 ₪'] },
    { id: 'p200', quick: ['בדיוק'] },
    { id: 'p125', quick: ['בדיוק', '20 ₪', '50 ₪', '100 ₪'] },
  ];
  await open(async (reg) => {
    const { page } = reg;
    for (const c of cases) {
      await tile(page, c.id).click();
      await page.locator('[data-m="cash"]').click();
      await page.locator('#cashDlg').waitFor();
      assert.deepEqual(await page.locator('#cQuick .btn').allInnerTexts(), c.quick, c.id);
      await page.keyboard.press('Escape');
      await page.locator('#clrBtn').click();
    }
  });
});

test('cash: too little is refused, the change is worked out, Enter finishes; the sale is on disk', async () => {
  await open(async (reg) => {
    const { page } = reg;
    await tile(page, 'p37').click();
    await page.locator('[data-m="cash"]').click();
    await page.locator('#cashDlg').waitFor();
    await page.waitForFunction(() => document.activeElement.id === 'cGiven');
    await page.keyboard.type('30');
    assert.equal(await page.locator('#cChg').innerText(), 'חסר 7 ₪');
    await page.keyboard.press('Enter');
    assert.equal(await reg.toast(), 'הסכום שהתקבל קטן מהסכום לתשלום.');
    assert.equal(await page.locator('#cashDlg').isVisible(), true);

    await page.locator('#cGiven').fill('');
    await page.locator('#cQuick .btn', { hasText: '50 ₪' }).click();
    assert.equal(await page.locator('#cChg').innerText(), 'עודף: 13 ₪');
    assert.equal(await page.locator('#cashDlg').isVisible(), true, 'a quick amount does not finish the sale');
    await reg.shot('cash');
    await page.locator('#cGiven').press('Enter');
    assert.equal(await page.locator('#cashDlg').isVisible(), false);
    assert.equal(await reg.sold(), '✓ מכירה של 37 ₪ (מזומן) · עודף 13 ₪');

    // A barcode scanned into the field by mistake is more than a sale can keep: refused.
    await tile(page, 'tea').click();
    await page.locator('[data-m="cash"]').click();
    await page.waitForFunction(() => document.activeElement.id === 'cGiven');
    await page.keyboard.type('7290000123456');
    await page.keyboard.press('Enter');
    assert.equal(await reg.toast(), 'הסכום שהתקבל גדול מדי. בודקים את הסכום ומקלידים שוב.');
    assert.equal(await page.locator('#cashDlg').isVisible(), true);
    await page.keyboard.press('Escape');
    await page.locator('#clrBtn').click();

    // An empty field takes the exact total.
    await tile(page, 'tea').click();
    await page.locator('[data-m="cash"]').click();
    await page.locator('#cOk').click();
    assert.equal(await reg.sold(), '✓ מכירה של 5 ₪ (מזומן)');

    const d = await reg.storedWhen((x) => x.sales.length === 2);
    assert.deepEqual(d.sales.map((s) => [s.method, s.total, s.given, s.day, s.items.length]),
      [['cash', 37, 50, DAY, 1], ['cash', 5, 5, DAY, 1]]);
    assert.deepEqual(d.sales[0].items, [{ p: 'p37', name: 'מגש', price: 37, qty: 1 }]);
    assert.equal(await page.locator('#tdN').innerText(), '2 מכירות');
    assert.equal(await page.locator('#tdT').innerText(), '42 ₪');
  });
});

test('card, app, cheque and other finish at once with the total received', async () => {
  await open(async (reg) => {
    const { page } = reg;
    for (const m of ['card', 'app', 'check', 'other']) {
      await tile(page, 'cof').click();
      await tile(page, 'cof').click();
      await page.locator(`[data-m="${m}"]`).click();
    }
    const d = await reg.storedWhen((x) => x.sales.length === 4);
    assert.deepEqual(d.sales.map((s) => [s.method, s.total, s.given]), [['card', 16, 16], ['app', 16, 16], ['check', 16, 16], ['other', 16, 16]]);
    assert.equal(await reg.sold(), '✓ מכירה של 16 ₪ (אחר)');
    assert.deepEqual(await page.locator('#last .li').allInnerTexts(), ['➕ קפה', '🧾 קפה', '📱 קפה', '💳 קפה']);
  });
});

test('with stock on, a sale lowers the count, a void (asked) gives it back, a restore (not asked) takes it again', async () => {
  await open({ settings: { stock: true } }, async (reg) => {
    const { page } = reg;
    // Start from a count of 4.
    await page.locator('.tabs label:has(input[value="pr"])').click();
    await page.locator('.prow[data-p="cof"] [data-k="stock"]').fill('4');
    await page.locator('.tabs label:has(input[value="pos"])').click();
    for (let i = 0; i < 3; i++) await tile(page, 'cof').click();
    await page.locator('[data-m="card"]').click();
    assert.equal(await tile(page, 'cof').locator('.badge.low').innerText(), '1');
    assert.equal((await reg.storedWhen((d) => d.sales.length === 1)).products[0].stock, 1);

    await page.locator('#last [data-v]').click();
    await page.locator('#askDlg').waitFor();
    assert.equal(await page.locator('#askText').innerText(), 'מכירה של 24 ₪ משעה 10:00. היא תישאר ברשימה, מסומנת כמבוטלת, ולא תיספר.');
    await page.locator('#askYes').click();
    let d = await reg.storedWhen((x) => x.sales[0].void === true);
    assert.equal(d.products[0].stock, 4);
    assert.equal(await page.locator('#last .lrow.v').count(), 1, 'the voided sale shows struck through');
    assert.equal(await page.locator('#tdN').innerText(), '0 מכירות', 'and counts nowhere');
    assert.equal(await page.locator('#last [data-v]').getAttribute('title'), 'להחזיר');

    await page.locator('#last [data-v]').click();
    assert.equal(await page.locator('#askDlg').isVisible(), false, 'a restore asks nothing');
    d = await reg.storedWhen((x) => x.sales[0].void === false);
    assert.equal(d.products[0].stock, 1);
    assert.equal(await page.locator('#tdT').innerText(), '24 ₪');
  });
});

test('with stock off, neither a sale nor a void moves a count', async () => {
  await open({ products: [product('x', 'בלון', 3, { stock: 10 })] }, async (reg) => {
    const { page } = reg;
    assert.equal(await tile(page, 'x').locator('.badge').count(), 0, 'no badge while stock is off');
    await tile(page, 'x').click();
    await page.locator('[data-m="app"]').click();
    await page.locator('#last [data-v]').click();
    await page.locator('#askYes').click();
    const d = await reg.storedWhen((x) => x.sales.length === 1 && x.sales[0].void);
    assert.equal(d.products[0].stock, 10);
  });
});

test('categories: chips filter the buttons; a category that is gone shows all again', async () => {
  await open(async (reg) => {
    const { page } = reg;
    assert.deepEqual(await page.locator('#cats .chip').allInnerTexts(), ['הכל', 'שתייה', 'מאפים']);
    await page.locator('#cats .chip', { hasText: 'מאפים' }).click();
    assert.deepEqual(await page.locator('#tiles .tile').evaluateAll((t) => t.map((b) => b.dataset.p ?? b.id)), ['cake', 'freeT']);
    await page.locator('.tabs label:has(input[value="pr"])').click();
    await page.locator('.prow[data-p="cake"] [data-k="cat"]').fill('');
    await page.locator('.tabs label:has(input[value="pos"])').click();
    assert.deepEqual(await page.locator('#cats .chip.on').allInnerTexts(), ['הכל']);
    assert.equal(await page.locator('#tiles .tile').count(), 7);
  });
});

test('one sale holds at most 300 lines and 9999 of a product: the cart refuses more, and says so', async () => {
  const many = Array.from({ length: 301 }, (_, i) => product(`p${i}`, `מוצר ${i}`, 1));
  await onRegister({ data: documentOf({ products: many }), clock: NOW }, async (reg) => {
    const { page } = reg;
    // The page's timers stand still while the cart is filled, so that a slow machine cannot let a
    // message's few seconds run out before it is read.
    await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
    await page.evaluate(() => { for (const t of document.querySelectorAll('#tiles .tile[data-p]')) t.click(); });
    assert.equal(await page.locator('#items .ci').count(), 300);
    assert.match(await reg.toast(), /300/);
    await page.locator('#freeT').click();
    await typeOnPad(page, '5');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#items .ci').count(), 300, 'nor a free amount');

    await page.locator('#clrBtn').click();
    await page.evaluate(() => { const t = document.querySelector('.tile[data-p="p0"]'); for (let i = 0; i < 10000; i++) t.click(); });
    assert.equal(await page.locator('.ci[data-i="0"] .qty b').innerText(), '9999');
    assert.match(await reg.toast(), /9999/);
    await page.locator('.ci[data-i="0"] [data-q="1"]').click();
    assert.equal(await page.locator('.ci[data-i="0"] .qty b').innerText(), '9999');
    await page.clock.resume();
    await page.locator('[data-m="card"]').click();
    const s = (await reg.storedWhen((d) => d.sales.length === 1)).sales[0];
    assert.deepEqual([s.items[0].qty, s.total], [9999, 9999], 'the stored sale matches what was paid');
  });
});

test('a sale reaches the disk although the window is closed right after it', async () => {
  await open(async (reg) => {
    const { page } = reg;
    await tile(page, 'cake').click();
    await page.locator('[data-m="card"]').click();
    await reg.context.close();
    const d = await reg.storedWhen((x) => x.sales.length === 1);
    assert.equal(d.sales[0].total, 45);
  });
});

test('markup in the document shows as text and never runs', async () => {
  const evil = '<img src=x onerror=__ran=1>';
  const data = documentOf({
    products: [product('e', `${evil}</script>`, 5, { cat: evil, emoji: '<b>x' })],
    sales: [{ id: 's', ts: NOW.getTime() - 60000, day: DAY, items: [{ p: 'e', name: `${evil}</script>`, price: 5, qty: 1 }], disc: 0, total: 5, method: 'cash', given: 5, note: '', void: false }],
    settings: { name: `${evil}</script>` },
  });
  await onRegister({ data, clock: NOW }, async (reg) => {
    const { page } = reg;
    assert.equal(await page.locator('#cats .chip').nth(1).innerText(), evil);
    assert.equal(await tile(page, 'e').locator('.nm').innerText(), `${evil}</script>`);
    assert.equal(await tile(page, 'e').locator('.em').innerText(), '<b>x');
    await tile(page, 'e').click();
    assert.equal(await page.locator('.ci .ciN').innerText(), `${evil}</script>`);
    assert.equal(await page.locator('#last .li').innerText(), `💵 ${evil}</script>`);
    assert.equal(await page.locator('img[src="x"]').count(), 0);
    assert.equal(await page.evaluate(() => window.__ran), undefined);
    assert.deepEqual(reg.errors, []);
  });
});

test('screenshots of the sales screen with long names, at both sizes', async () => {
  const products = [
    product('a', 'שתייה קרה', 6, { emoji: '🥤', cat: 'שתייה', stock: 40 }),
    product('b', 'פרוסת עוגת גבינה אפויה עם פירורים', 14, { emoji: '🍰', cat: 'מאפים ומתוקים של סבתא', stock: 3 }),
    product('c', 'כרטיס הגרלה', 10, { emoji: '🎟️', cat: 'שונות', color: '#c25a8a' }),
    product('d', 'סחלב חם עם קינמון ואגוזים', 12.5, { emoji: '☕', cat: 'שתייה', color: '#b0662f', stock: -2 }),
  ];
  for (const size of [SIZES.wide, SIZES.small]) {
    await onRegister({ data: documentOf({ products, settings: { stock: true } }), clock: NOW, size }, async (reg) => {
      const { page } = reg;
      for (const id of ['b', 'b', 'd', 'a']) await tile(page, id).click();
      await page.locator('[data-m="card"]').click();
      for (const id of ['b', 'd', 'c']) await tile(page, id).click();
      await reg.shot('sales');
      await page.locator('[data-m="cash"]').click();
      await page.locator('#cashDlg').waitFor();
      await page.locator('#cGiven').fill('50');
      await page.locator('#cGiven').dispatchEvent('input');
      await reg.shot('cash-dialog');
      await page.keyboard.press('Escape');
      await page.locator('#discBtn').click();
      await reg.shot('keypad-dialog');
    });
  }
});

// The page keeps the sales encoded in blocks between saves; what it sends must still be exactly the
// document's JSON text, whatever changed since the last save.
test('what a save sends is byte for byte the document as JSON, across sales, voids and restores', async () => {
  const old = Array.from({ length: 2500 }, (_, i) => ({
    id: `o${i}`, ts: NOW.getTime() - (2500 - i) * 3600000, day: '2024-01-01', items: [{ p: 'cof', name: 'קפה "שחור"', price: 8, qty: 1 + (i % 3) }],
    disc: 0, total: 8 * (1 + (i % 3)), method: 'card', given: 8, note: i % 7 ? '' : 'הערה\u2028', void: i % 11 === 0,
  }));
  await open({ sales: old }, async (reg) => {
    const { page } = reg;
    const onDisk = async (count) => {
      await reg.storedWhen((d) => d.sales.length === count);
      const sent = fs.readFileSync(reg.dataPath, 'utf8');
      assert.equal(sent, await page.evaluate(() => JSON.stringify(D)));
    };
    await tile(page, 'cof').click();
    await page.locator('[data-m="card"]').click();
    await onDisk(2501);
    await tile(page, 'tea').click();
    await page.locator('[data-m="app"]').click();
    await onDisk(2502);
    await page.locator('#last [data-v]').first().click();
    await page.locator('#askYes').click();
    await reg.storedWhen((d) => d.sales[2501].void === true);
    await onDisk(2502);
    await page.locator('#last [data-v]').first().click();
    await reg.storedWhen((d) => d.sales[2501].void === false);
    await onDisk(2502);
  });
});

test("today's counters follow sales, voids and restores, and start again at midnight", async () => {
  const at = (day, h, id, extra = {}) => ({
    id, ts: new Date(`${day}T${h}:00`).getTime(), day, items: [{ p: 'tea', name: 'תה', price: 5, qty: 1 }],
    disc: 0, total: 5, method: 'cash', given: 5, note: '', void: false, ...extra,
  });
  const sales = [at('2024-03-04', '12:00', 'y1'), at(DAY, '09:00', 't1'), at(DAY, '09:30', 't2', { void: true })];
  await open({ sales }, { clock: new Date(`${DAY}T23:58:00`) }, async (reg) => {
    const { page } = reg;
    const counters = async () => [await page.locator('#tdN').innerText(), await page.locator('#tdT').innerText()];
    assert.deepEqual(await counters(), ['1 מכירות', '5 ₪'], 'the stored sales of today, the voided one left out');
    await tile(page, 'cof').click();
    await page.locator('[data-m="card"]').click();
    assert.deepEqual(await counters(), ['2 מכירות', '13 ₪']);
    // The stored voided sale restored, then the new one voided.
    await page.locator('#last [data-v="t2"]').click();
    assert.deepEqual(await counters(), ['3 מכירות', '18 ₪']);
    await page.locator('#last [data-v]').first().click();
    await page.locator('#askYes').click();
    assert.deepEqual(await counters(), ['2 מכירות', '10 ₪']);

    await page.clock.fastForward(3 * 60000);
    await tile(page, 'p125').click();
    await page.locator('[data-m="app"]').click();
    assert.deepEqual(await counters(), ['1 מכירות', '12.50 ₪'], 'a new day counts only its own sale');
    const d = await reg.storedWhen((x) => x.sales.length === 5);
    assert.equal(d.sales[4].day, '2024-03-06');
  });
});
