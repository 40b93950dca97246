// A sale paid part in cash and part by card, and a return of items from a sale, as a seller does
// them on the real page; the figures read back from the reports, the day closing and "data.json".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { closeBrowser, documentOf, onRegister, product } from './lib/page.mjs';

after(closeBrowser);

const AT = new Date(2024, 2, 5, 12, 0).getTime();
const lastSale = (d) => d.sales[d.sales.length - 1];

test('a split of 50 in cash and 27 by card on 77 counts under both methods', () => onRegister({
  data: documentOf({ products: [product('b', 'סל פירות', 77)], settings: { float: 100 } }), clock: AT,
}, async (reg) => {
  const { page } = reg;
  await page.locator('.tile[data-p="b"]').click();
  await page.locator('.paygrid [data-m="cash"]').click();
  await page.locator('#cashDlg').waitFor();
  await page.locator('#cSplit').click();
  await page.locator('#pCash').fill('50');
  assert.equal(await page.locator('#pA1').inputValue(), '27', 'the rest by card');
  assert.equal(await page.locator('#pLeft').innerText(), 'מזומן 50 ₪ + אשראי 27 ₪');
  // The received field stands for the cash part: a 100 note leaves 50 in change.
  assert.deepEqual(await page.locator('#cQuick button').allInnerTexts(), ['בדיוק', '60 ₪', '100 ₪', '200 ₪']);
  await page.locator('#cGiven').fill('100');
  assert.equal(await page.locator('#cChg').innerText(), 'עודף: 50 ₪');
  await reg.shot('split-payment');
  await page.locator('#cOk').click();
  assert.equal(await reg.sold(), '✓ מכירה של 77 ₪ (מזומן 50 ₪ + אשראי 27 ₪) · עודף 50 ₪');

  const d = await reg.storedWhen((x) => x.sales.length === 1);
  const s = d.sales[0];
  assert.deepEqual([s.total, s.method, s.given, s.pays], [77, 'cash', 127,
    [{ method: 'cash', amount: 50 }, { method: 'card', amount: 27 }]]);

  await reg.tab('rep');
  assert.equal(await page.locator('#rCards .meth').innerText(), '💵 50 ₪\n💳 27 ₪');
  await page.locator('#zBtn').click();
  assert.equal(await page.locator('#zText').textContent(),
    'היום: 1 מכירות, 77 ₪. במזומן: 50 ₪ (ועם קופת הפתיחה: 150 ₪).');
}));

test('returning one item of three gives the stock back once and lowers the day\'s cash; a second return of the same line is refused', () => onRegister({
  data: documentOf({
    products: [product('c', 'קפה', 8, { stock: 7 })],
    sales: [{ id: 's1', ts: AT - 3600000, day: '2024-03-05', items: [{ p: 'c', name: 'קפה', price: 8, qty: 3 }],
      disc: 0, total: 24, method: 'cash', given: 24, note: '', void: false }],
    settings: { stock: true },
  }), clock: AT,
}, async (reg) => {
  const { page } = reg;
  const open = async () => {
    await page.locator('#last [data-r="s1"]').click();
    await page.locator('#retDlg').waitFor();
  };
  await open();
  assert.equal(await page.locator('#rtLines .rtl small').innerText(), 'נמכרו 3, אפשר להחזיר 3');
  await page.locator('#rtLines [data-d="1"]').click();
  assert.equal(await page.locator('#rtSum').innerText(), '8 ₪');
  assert.equal(await page.locator('#rtM').inputValue(), 'cash');
  await reg.shot('return-dialog');
  await page.locator('#rtOk').click();
  await page.locator('#retDlg').waitFor({ state: 'hidden' });

  let d = await reg.storedWhen((x) => x.sales.length === 2);
  assert.equal(d.products[0].stock, 8, 'one coffee back in stock');
  assert.deepEqual(d.sales[0], { id: 's1', ts: AT - 3600000, day: '2024-03-05', items: [{ p: 'c', name: 'קפה', price: 8, qty: 3 }],
    disc: 0, total: 24, method: 'cash', given: 24, note: '', void: false }, 'the first sale stays as it was');
  const r = lastSale(d);
  assert.deepEqual([r.total, r.of, r.method, r.items], [-8, 's1', 'cash', [{ p: 'c', name: 'קפה', price: 8, qty: 1 }]]);
  assert.equal(await page.locator('.tile[data-p="c"] .badge').innerText(), '8');
  assert.equal(await page.locator('#tdT').innerText(), '16 ₪');
  assert.match(await page.locator('#last .lrow.ret').innerText(), /↩ קפה[\s\S]*−8 ₪/);
  await page.locator('#zBtn').click();
  assert.equal(await page.locator('#zText').textContent(), 'היום: 1 מכירות, 16 ₪. במזומן: 16 ₪.');
  await page.keyboard.press('Escape');

  // The rest comes back from the reports' list; then nothing is left to return.
  await reg.tab('rep');
  assert.match(await page.locator('#rSales tr').first().innerText(), /↩ החזרה: קפה/);
  await page.locator('#rSales [data-r="s1"]').click();
  await page.locator('#retDlg').waitFor();
  assert.equal(await page.locator('#rtLines .rtl small').innerText(), 'נמכרו 3, אפשר להחזיר 2');
  await page.locator('#rtLines [data-d="1"]').click();
  await page.locator('#rtLines [data-d="1"]').click();
  assert.equal(await page.locator('#rtLines [data-d="1"]').isDisabled(), true, 'no more than was sold');
  await page.locator('#rtOk').click();
  d = await reg.storedWhen((x) => x.sales.length === 3);
  assert.equal(d.products[0].stock, 10);

  await page.locator('#rSales [data-r="s1"]').click();
  await page.locator('#retDlg').waitFor();
  assert.equal(await page.locator('#rtLines .rtl small').innerText(), 'הוחזר כולו');
  await page.locator('#rtOk').click();
  assert.equal(await reg.toast(), 'כל הפריטים במכירה הזאת כבר הוחזרו.');
  assert.equal(await page.locator('#retDlg').isVisible(), true);
  assert.deepEqual(reg.stored(), d, 'nothing more stored');
  assert.equal(d.products[0].stock, 10, 'the stock came back once for each item');
}));
