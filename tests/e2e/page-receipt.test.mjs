// A sale's receipt on the real program: printed after a cash sale and from today's sales, read
// back from the real print page in headless Chromium on an 80 mm and a 58 mm roll.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { closeBrowser, documentOf, onRegister, product, SHOTS } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const AT = new Date(2024, 2, 5, 9, 7).getTime();
const JOB = /\/kit\?auto=1&job=([0-9a-f]{20})$/;
const MM = 96 / 25.4;

// The receipt of the n-th print window, as the print page shows it at the roll's width.
async function printedReceipt(reg, n, widthMm, shot) {
  const call = await waitFor(() => reg.plim.calls('chromium').filter((c) => c.args.some((a) => JOB.test(a)))[n]);
  const id = call.args.find((a) => JOB.test(a)).match(JOB)[1];
  const kit = await reg.context.newPage();
  await kit.setViewportSize({ width: Math.round(widthMm * MM), height: 700 });
  await kit.goto(`http://${reg.plim.addr}/kit?job=${id}`);
  await kit.locator('.rc').waitFor();
  const text = await kit.locator('body').innerText();
  const css = await kit.locator('#kitcss').textContent();
  const box = await kit.locator('.rc').boundingBox();
  const overflow = await kit.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
  fs.mkdirSync(SHOTS, { recursive: true });
  await kit.screenshot({ path: path.join(SHOTS, `receipt-${shot}.png`), fullPage: true });
  await kit.close();
  return { text, css, width: box.width / MM, overflow };
}

test('a receipt after a cash sale, and again from today\'s sales on the narrower roll', async () => {
  const data = documentOf({
    products: [product('c', 'קפה הפוך גדול', 12.5), product('k', 'קרואסון', 9)],
    settings: { name: 'הדוכן של דנה', biz: '514445566', foot: 'החלפה תוך 14 יום', paper: '80', lastNo: 41 },
  });
  await onRegister({ data, clock: AT }, async (reg) => {
    const { page } = reg;
    await page.locator('.tile[data-p="c"]').click();
    await page.locator('.tile[data-p="c"]').click();
    await page.locator('.tile[data-p="k"]').click();
    await page.locator('.paygrid [data-m="cash"]').click();
    await page.locator('#cGiven').fill('50');
    await page.locator('#cOk').click();
    const stored = await reg.storedWhen((d) => d.sales.length === 1);
    assert.equal(stored.sales[0].no, 42, 'the number after the last one given');
    assert.equal(stored.settings.lastNo, 42);

    await page.locator('#soldR [data-rc]').click();
    const wide = await printedReceipt(reg, 0, 80, '80mm');
    for (const want of ['הדוכן של דנה', 'מספר עוסק 514445566', 'קבלה מס׳ 42', '5.3.2024 · 09:07', 'קפה הפוך גדול',
      '2 × 12.50 ₪', '25 ₪', 'קרואסון', '9 ₪', 'סה״כ', '34 ₪', 'מזומן', 'התקבל', '50 ₪', 'עודף', '16 ₪',
      'החלפה תוך 14 יום']) {
      assert.ok(wide.text.includes(want), `${want} in\n${wide.text}`);
    }
    assert.ok(!wide.text.includes('מבוטלת'));
    assert.match(wide.css, /@page\{size:80mm \d+mm;margin:0\}/);
    assert.ok(Math.abs(wide.width - 72) < 1, `the receipt is ${wide.width} mm wide`);
    assert.equal(wide.overflow, false);

    // The 58 mm roll, and the receipt of a voided sale from today's sales.
    await reg.tab('set');
    await page.locator('#sPaper').selectOption('58');
    await reg.storedWhen((d) => d.settings.paper === '58');
    await reg.tab('pos');
    await page.locator('#last [data-v]').click();
    await page.locator('#askYes').click();
    await reg.storedWhen((d) => d.sales[0].void === true);
    await page.locator('#last [data-rc]').click();
    const narrow = await printedReceipt(reg, 1, 58, '58mm-void');
    for (const want of ['קבלה מס׳ 42', 'מכירה מבוטלת', 'עודף', '16 ₪']) {
      assert.ok(narrow.text.includes(want), `${want} in\n${narrow.text}`);
    }
    assert.match(narrow.css, /@page\{size:58mm \d+mm;margin:0\}/);
    assert.ok(Math.abs(narrow.width - 50) < 1, `the receipt is ${narrow.width} mm wide`);
    assert.equal(narrow.overflow, false);
    await reg.shot('receipt-sold');
  });
});

test('a restored backup older than the last receipt gives no number twice', async () => {
  const data = documentOf({ products: [product('c', 'קפה', 8)], settings: { lastNo: 41 } });
  const backup = documentOf({ products: [product('c', 'קפה', 8)], sales: [{ id: 'old', no: 30, total: 8, day: '2024-03-01', ts: 1 }] });
  await onRegister({ data, clock: AT }, async (reg) => {
    const { page } = reg;
    await page.locator('#bkBtn').click();
    await page.locator('#bkFile').setInputFiles({ name: 'גיבוי.plim', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(backup)) });
    await page.locator('#askYes').click();
    await reg.storedWhen((d) => d.sales.some((s) => s.id === 'old'));
    await page.locator('.tile[data-p="c"]').click();
    await page.locator('.paygrid [data-m="card"]').click();
    const stored = await reg.storedWhen((d) => d.sales.length === 2);
    assert.deepEqual(stored.sales.map((s) => s.no), [30, 42]);
    assert.equal(stored.settings.lastNo, 42);
  });
});
