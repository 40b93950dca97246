// The reports pane's "📑 Excel" and "📝 Word" buttons as a seller uses them: where they stand, the
// busy cover while the program works, the message with its folder button, and a failure. What the
// files hold is tested in report-files.test.mjs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { waitFor } from './lib/harness.mjs';
import { Core, SIZES, closeBrowser, documentOf, homeWith, onRegister, product, refusal } from './lib/page.mjs';

after(closeBrowser);

const NOW = new Date('2024-03-05T18:00:00');
const at = (h, m) => new Date(2024, 2, 5, h, m).getTime();
const SAVED = 'הקובץ נשמר בתיקייה "מסמכים\\Tavrelo".';

const data = documentOf({
  settings: { name: 'הדוכן של דנה' },
  products: [product('c', 'קפה', 8), product('t', 'תה', 5)],
  sales: [
    Core.sale({ id: 'a', ts: at(9, 5), day: '2024-03-05', total: 29, given: 29,
      items: [{ p: 'c', name: 'קפה', price: 8, qty: 3 }, { p: 't', name: 'תה', price: 5, qty: 1 }] }),
    Core.sale({ id: 'b', ts: at(12, 40), day: '2024-03-05', total: 16, given: 16, method: 'card',
      items: [{ p: 'c', name: 'קפה', price: 8, qty: 2 }] }),
  ],
});

test('the two buttons stand in the range row beside print and PDF, in both window sizes', async () => {
  for (const size of [SIZES.wide, SIZES.small]) {
    await onRegister({ data, clock: NOW, size }, async (reg) => {
      const { page } = reg;
      await reg.tab('rep');
      assert.equal(await page.locator('#rCsv').innerText(), '📑 Excel');
      assert.equal(await page.locator('#rDoc').innerText(), '📝 Word');
      const boxes = {};
      for (const id of ['rPrint', 'rPdf', 'rCsv', 'rDoc']) boxes[id] = await page.locator('#' + id).boundingBox();
      const mid = (b) => b.y + b.height / 2;
      for (const id of ['rPdf', 'rCsv', 'rDoc']) {
        assert.ok(Math.abs(mid(boxes[id]) - mid(boxes.rPrint)) < 2, `${id} is on the row of the print button`);
        assert.ok(boxes[id].x >= 0 && boxes[id].x + boxes[id].width <= size.width, `${id} is inside the window`);
      }
      // Right to left: print, PDF, Excel, Word from the right (in a narrow window the four wrap
      // together onto a line of their own).
      assert.ok(boxes.rPrint.x > boxes.rPdf.x && boxes.rPdf.x > boxes.rCsv.x && boxes.rCsv.x > boxes.rDoc.x);
      await reg.shot('reports-export');
    });
  }
});

test('each button shows the busy cover while the program works, then the message and its folder button', async () => {
  // Each call is held until the cover has been seen, then goes on to the real program.
  const held = [];
  const route = { url: /\/api\/(csv|docx)$/, handler: (r) => held.push(r) };
  await onRegister({ data, clock: NOW, route }, async (reg) => {
    const { page, plim } = reg;
    await reg.tab('rep');
    for (const [button, cover, file] of [
      ['#rCsv', 'מכינים קובץ Excel...', 'מכירות 5.3.2024.csv'],
      ['#rDoc', 'מכינים מסמך Word...', 'מכירות 5.3.2024.docx'],
    ]) {
      const count = held.length;
      await page.locator(button).click();
      await waitFor(() => held.length > count);
      assert.equal(await page.locator('#busy').isVisible(), true, `${button}: the cover is up`);
      assert.equal(await page.locator('#busyText').innerText(), cover);
      await held.at(-1).continue();
      await page.locator('#busy').waitFor({ state: 'hidden' });
      assert.equal(await reg.toast(), SAVED);
      assert.equal(await page.locator('#toast').getAttribute('class').then((c) => c.includes('bad')), false);
      assert.ok(fs.existsSync(path.join(plim.outputDir, file)), `${file} is saved`);
    }
    // The program opens each saved file on its own time; only the button opens the folder.
    const folderOpened = () => plim.calls('xdg-open').some((c) => c.args[0] === plim.outputDir);
    assert.equal(folderOpened(), false);
    await page.locator('#toastBtns button', { hasText: '📁 לתיקייה' }).click();
    await waitFor(folderOpened);
    assert.equal(await reg.toast(), null, 'the button closes the message');
  });
});

test('a file that cannot be written shows the program\'s failure as a bad message', async () => {
  const dirs = homeWith({ data });
  fs.mkdirSync(dirs.docs, { recursive: true });
  fs.writeFileSync(path.join(dirs.docs, 'Tavrelo'), 'a file where the output folder should be');
  const refused = [refusal('POST /api/csv', 400, 'השמירה לא הצליחה'), refusal('POST /api/docx', 400, 'שמירת קובץ ה-Word לא הצליחה')];
  await onRegister({ dirs, clock: NOW, allow: refused }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    for (const [button, failure] of [['#rCsv', 'השמירה לא הצליחה'], ['#rDoc', 'שמירת קובץ ה-Word לא הצליחה']]) {
      await page.locator(button).click();
      await page.locator('#toast.bad #toastText').filter({ hasText: failure }).waitFor();
      assert.equal(await page.locator('#busy').isVisible(), false, `${button}: the cover is down`);
      assert.equal(await page.locator('#toastBtns button').count(), 0, 'no folder button');
    }
  });
});
