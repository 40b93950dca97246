// Counting the drawer at the day closing, and the count in the printed day report, on the real
// program; the print page is the real one, rendered by headless Chromium.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';

import { closeBrowser, documentOf, onRegister, product } from './lib/page.mjs';
import { waitFor } from './lib/harness.mjs';

after(closeBrowser);

const AT = new Date(2024, 2, 5, 18, 0).getTime();
const sale = (id, hour, method, total) => ({
  id, ts: new Date(2024, 2, 5, hour, 0).getTime(), day: '2024-03-05', method, total, given: total, disc: 0,
  note: '', void: false, items: [{ p: 'c', name: 'קפה', price: total, qty: 1 }],
});
// 29 ₪ in cash on a float of 100: 129 ₪ should be in the drawer.
const DAY = documentOf({
  products: [product('c', 'קפה', 8)],
  sales: [sale('1', 9, 'cash', 29), sale('2', 10, 'card', 40), sale('3', 11, 'cash', 7)],
  settings: { float: 100 },
});
DAY.sales[2].void = true;

const JOB = /\/kit\?auto=1&job=([0-9a-f]{20})$/;

// The day report of the last print job, as the print page shows it: the count's rows, if any.
async function printedCount(reg, jobsBefore) {
  const call = await waitFor(() => reg.plim.calls('chromium').filter((c) => c.args.some((a) => JOB.test(a)))[jobsBefore]);
  const id = call.args.find((a) => JOB.test(a)).match(JOB)[1];
  const kit = await reg.context.newPage();
  await kit.goto(`http://${reg.plim.addr}/kit?job=${id}`);
  await kit.locator('.hd h1').waitFor();
  const rows = await kit.locator('table.cnt tr').evaluateAll((trs) => trs.map((tr) => tr.innerText.replace(/\s+/g, ' ').trim()));
  const text = await kit.locator('body').innerText();
  await kit.close();
  return { rows, text };
}

test('the count shows short, over or exact, and goes into the printed and PDF day report', async () => {
  await onRegister({ data: DAY, clock: AT }, async (reg) => {
    const { page } = reg;
    await page.locator('#zBtn').click();
    await page.locator('#zDlg').waitFor();
    assert.equal(await page.locator('#zText').textContent(),
      'היום: 2 מכירות, 69 ₪. במזומן: 29 ₪ (ועם קופת הפתיחה: 129 ₪).');
    assert.equal(await page.locator('#zDlg label').innerText(), 'כמה ספרתי בקופה? ₪');
    assert.equal(await page.locator('#zLine').textContent(), '');

    // Expected, counted and the difference, as a small table whose last row stands out.
    const lines = () => page.locator('#zLine tr').evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
    for (const [typed, diff, cls] of [['117', 'חסר 12 ₪', 'short'], ['132', 'יותר מהצפוי 3 ₪', 'over'], ['129', 'מדויק ✓', 'exact']]) {
      await page.locator('#zCount').fill(typed);
      assert.deepEqual(await lines(), [['מזומן שצריך להיות בקופה', '129 ₪'], ['ספרתי בקופה', `${typed} ₪`], ['הפרש', diff]], typed);
      assert.equal(await page.locator('#zLine .zDiff').getAttribute('class'), `zDiff ${cls}`, typed);
    }
    await page.locator('#zCount').fill('117');
    assert.equal(await page.locator('#zLine .zDiff td').evaluate((el) => getComputedStyle(el).color), 'rgb(255, 179, 168)');
    await reg.shot('day-closing-count');

    // A count below nothing is a slip: said so, and neither printed nor saved.
    await page.locator('#zCount').fill('-5');
    assert.equal(await page.locator('#zLine').textContent(), 'סכום שנספר לא יכול להיות שלילי.');
    for (const button of ['#zPrint', '#zPdf']) {
      await page.locator(button).click();
      assert.equal(await reg.toast(), 'סכום שנספר לא יכול להיות שלילי.', button);
      assert.equal(await page.locator('#zDlg').isVisible(), true, `${button}: the dialog stays for the count`);
    }
    await reg.shot('day-closing-negative');
    await page.locator('#zCount').fill('117');

    await page.locator('#zPrint').click();
    await page.locator('#zDlg').waitFor({ state: 'hidden' });
    const printed = await printedCount(reg, 0);
    assert.deepEqual(printed.rows, ['מזומן שצריך להיות בקופה 129 ₪', 'ספרתי בקופה 117 ₪', 'הפרש חסר 12 ₪']);
    assert.ok(printed.text.indexOf('ספרתי בקופה') > printed.text.indexOf('לפי אמצעי תשלום') &&
      printed.text.indexOf('ספרתי בקופה') < printed.text.indexOf('לפי מוצר'), 'under the methods table');

    // Without a count, the report is the plain day report.
    await page.locator('#zBtn').click();
    await page.locator('#zDlg').waitFor();
    assert.equal(await page.locator('#zCount').inputValue(), '', 'every closing starts with an empty count');
    await page.locator('#zPrint').click();
    const plain = await printedCount(reg, 1);
    assert.deepEqual(plain.rows, []);
    assert.ok(!plain.text.includes('ספרתי'));

    await page.locator('#zBtn').click();
    await page.locator('#zDlg').waitFor();
    await page.locator('#zCount').fill('132.5');
    const pdf = page.waitForRequest((r) => r.url().endsWith('/api/pdf'));
    await page.locator('#zPdf').click();
    const body = (await pdf).postDataJSON();
    assert.deepEqual([body.data.from, body.data.to, body.data.list, body.data.counted], ['2024-03-05', '2024-03-05', true, 132.5]);
    await reg.tab('rep');
    const fromReports = page.waitForRequest((r) => r.url().endsWith('/api/pdf'));
    await page.locator('#rPdf').click();
    assert.equal('counted' in (await fromReports).postDataJSON().data, false, 'the reports pane sends no count');
    assert.deepEqual(reg.errors, []);
  });
});
