// The register page's reports pane, its printing and PDF files, and the day closing, with the day
// fixed by Playwright's clock: the real program (its browser the recording stub, once the real
// Chromium), the page in Chromium, the files it leaves in the output folder.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { waitFor } from './lib/harness.mjs';
import { Core, SIZES, closeBrowser, documentOf, focusIn, homeWith, onRegister, product } from './lib/page.mjs';

after(closeBrowser);

const SAVED_PDF = 'קובץ ה-PDF נשמר בתיקייה "מסמכים\\Tavrelo".';
const NEEDS_EDGE = /Edge/;
const KIT = /\/kit\?auto=1&job=([0-9a-f]{20})$/;

// A local moment of a day key, "HH:MM".
const at = (day, time) => new Date(`${day}T${time}:00`).getTime();
const TUESDAY = at('2024-03-05', '12:00');

const P = {
  coffee: product('k', 'קפה', 8), tea: product('t', 'תה', 5),
  cake: product('z', 'עוגה', 10), balloon: product('a', 'בלון', 5),
};
const item = (p, qty = 1) => ({ p: p.id, name: p.name, price: p.price, qty });
const FREE = { p: '', name: 'סכום חופשי', price: 4, qty: 1 };

function sale(day, time, items, method = 'cash', extra = {}) {
  const total = items.reduce((t, it) => t + it.price * it.qty, 0);
  return Core.sale({ id: `${day}-${time}`, ts: at(day, time), items, total, given: total, method, ...extra });
}

// The sample stall as the first start makes it at the given moment.
function sampleAt(now) {
  const d = Core.sample();
  d.sales.forEach((s, i) => { s.ts = now - (26 - i) * 9 * 60000; s.day = Core.key(s.ts); });
  return d;
}

// A month of the sample stall's sales: 20 to 34 a day from 08:00, a few of them voided.
function monthOfSales(year, month) {
  const d = Core.sample();
  const methods = ['cash', 'cash', 'card', 'app', 'cash', 'check', 'other'];
  const days = new Date(year, month, 0).getDate();
  let n = 0;
  for (let day = 1; day <= days; day++) {
    const key = `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
    for (let i = 0; i < 20 + ((day * 7) % 15); i++, n++) {
      const a = d.products[n % 12];
      const b = d.products[(n * 5 + 3) % 12];
      const time = `${String(8 + Math.floor(i / 3)).padStart(2, '0')}:${String((i % 3) * 20 + (day % 20)).padStart(2, '0')}`;
      d.sales.push(sale(key, time, [item(a, 1 + (n % 3)), item(b)], methods[n % 7], { void: n % 41 === 0 }));
    }
  }
  return d;
}

const texts = (locator) => locator.evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.innerText)));
const cards = (page) => page.locator('#rCards .card').evaluateAll((cs) => cs.map((c) => [c.querySelector('span').innerText, c.querySelector('b').innerText]));
const chipsOn = (page) => page.locator('#rng .chip.on').evaluateAll((cs) => cs.map((c) => c.dataset.r));
const range = async (page) => [await page.locator('#rFrom').inputValue(), await page.locator('#rTo').inputValue()];

test('the chips choose today, yesterday, the week from Sunday and the month, on the day the clock shows', async () => {
  const data = documentOf({
    products: Object.values(P),
    sales: ['2024-02-25', '2024-02-29', '2024-03-01', '2024-03-02', '2024-03-03', '2024-03-05', '2024-03-06'].map((day) => sale(day, '10:00', [item(P.tea)])),
  });
  // [now, chip, first day, last day, sales counted]
  const cases = [
    ['2024-03-06', 'week', '2024-03-03', '2024-03-06', 3],
    ['2024-03-06', 'today', '2024-03-06', '2024-03-06', 1],
    ['2024-03-06', 'yest', '2024-03-05', '2024-03-05', 1],
    ['2024-03-06', 'month', '2024-03-01', '2024-03-06', 5],
    ['2024-03-01', 'month', '2024-03-01', '2024-03-01', 1],
    ['2024-03-01', 'yest', '2024-02-29', '2024-02-29', 1],
    ['2024-03-01', 'week', '2024-02-25', '2024-03-01', 3],
    ['2024-03-03', 'week', '2024-03-03', '2024-03-03', 1],
  ];
  await onRegister({ data, clock: at('2024-03-06', '23:30') }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    assert.deepEqual(await range(page), ['2024-03-06', '2024-03-06'], 'the range starts at today');
    assert.deepEqual(await chipsOn(page), ['today']);
    for (const [now, chip, from, to, n] of cases) {
      await page.clock.setSystemTime(at(now, '23:30'));
      await page.locator(`#rng [data-r="${chip}"]`).click();
      const what = `${chip} on ${now}`;
      assert.deepEqual(await range(page), [from, to], what);
      assert.deepEqual(await chipsOn(page), [chip], what);
      assert.equal((await cards(page))[1][1], String(n), what);
    }
  });
});

test('typed dates choose any range, unmark the chips, and an inverted range shows nothing', async () => {
  const data = documentOf({ products: Object.values(P), sales: [sale('2024-03-04', '09:00', [item(P.cake)]), sale('2024-03-06', '09:00', [item(P.tea)], 'card')] });
  await onRegister({ data, clock: TUESDAY }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    await page.locator('#rng [data-r="week"]').click();
    await page.locator('#rTo').fill('2024-03-06');
    assert.deepEqual(await chipsOn(page), []);
    assert.deepEqual(await range(page), ['2024-03-03', '2024-03-06']);
    assert.deepEqual((await cards(page)).map((c) => c[1]), ['15 ₪', '2', '2', '💵 10 ₪\n💳 5 ₪']);
    // An emptied field leaves its day as it was.
    await page.locator('#rFrom').fill('');
    assert.deepEqual(await range(page), ['2024-03-03', '2024-03-06']);

    await page.locator('#rFrom').fill('2024-03-05');
    await page.locator('#rTo').fill('2024-03-04');
    assert.deepEqual(await cards(page), [['💰 סה״כ', '0 ₪'], ['🧾 מכירות', '0'], ['🛍️ פריטים', '0'], ['אמצעי תשלום', '—']]);
    assert.deepEqual(await texts(page.locator('#rProd tr')), [['אין מכירות.']]);
    assert.deepEqual(await texts(page.locator('#rSales tr')), [['אין מכירות.']]);
    assert.equal(await page.locator('#rSales td').getAttribute('colspan'), '5');
    assert.equal(await page.locator('#rProd td').getAttribute('colspan'), '3');
    // Printing it prints an empty report of that range.
    const req = page.waitForRequest('**/api/print');
    await page.locator('#rPrint').click();
    const sent = (await req).postDataJSON();
    assert.deepEqual([sent.data.from, sent.data.to, sent.data.list], ['2024-03-05', '2024-03-04', true]);
  });
});

// One day of four sales, one voided; by product: coffee 24, tea 15, then cake and balloon at 10
// each in the order they were first sold (cake's id sorts after balloon's, its name too), then the
// free amount.
const DAY = [
  sale('2024-03-05', '09:05', [item(P.coffee, 3), item(P.tea)], 'card'),
  sale('2024-03-05', '10:00', [item(P.cake), FREE]),
  sale('2024-03-05', '11:00', [item(P.coffee, 10)], 'app', { void: true }),
  sale('2024-03-05', '12:00', [item(P.balloon, 2), item(P.tea, 2)], 'other'),
];

test('cards, the by-product table and the list of sales of one day and of several', async () => {
  const data = documentOf({ products: Object.values(P), sales: [sale('2024-03-04', '18:30', [item(P.tea)]), ...DAY, sale('2024-03-07', '08:00', [item(P.coffee)])] });
  await onRegister({ data, clock: TUESDAY }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    assert.deepEqual(await cards(page), [['💰 סה״כ', '63 ₪'], ['🧾 מכירות', '3'], ['🛍️ פריטים', '10'], ['אמצעי תשלום', '💵 14 ₪\n💳 29 ₪\n➕ 20 ₪']]);
    assert.deepEqual(await texts(page.locator('#rProd tr')), [
      ['קפה', '3', '24 ₪'], ['תה', '3', '15 ₪'], ['עוגה', '1', '10 ₪'], ['בלון', '2', '10 ₪'], ['סכום חופשי', '1', '4 ₪'],
    ]);
    assert.deepEqual(await texts(page.locator('#rSales tr')), [
      // Today's sales that count can give items back; a voided one cannot.
      ['12:00', 'בלון ×2, תה ×2', '➕', '20 ₪', '↩ החזרת פריט'],
      ['11:00', 'קפה ×10', '📱', '80 ₪', ''],
      ['10:00', 'עוגה, סכום חופשי', '💵', '14 ₪', '↩ החזרת פריט'],
      ['09:05', 'קפה ×3, תה', '💳', '29 ₪', '↩ החזרת פריט'],
    ]);
    const voided = await page.locator('#rSales tr').evaluateAll((rows) => rows.map((r) => {
      const s = getComputedStyle(r);
      return [r.classList.contains('v'), s.textDecorationLine, s.opacity];
    }));
    assert.deepEqual(voided.map((v) => v[0]), [false, true, false, false]);
    assert.deepEqual(voided[1].slice(1), ['line-through', '0.45']);
    assert.equal(voided[0][1], 'none');
    // Every cell lines up with its heading: amounts to the left, the rest to the right.
    for (const body of ['#rProd', '#rSales']) {
      const sides = await page.locator(body).evaluate((b) => {
        // The page runs right to left: "start" is the right.
        const side = (c) => getComputedStyle(c).textAlign.replace('start', 'right');
        return { heads: [...b.closest('table').tHead.rows[0].cells].map(side), cells: [...b.rows[0].cells].map(side) };
      });
      assert.deepEqual(sides.cells, sides.heads, body);
      assert.equal(sides.heads.filter((a) => a === 'left').length, 1, body);
    }

    await page.locator('#rFrom').fill('2024-03-04');
    const rows = await texts(page.locator('#rSales tr'));
    assert.deepEqual(rows.map((r) => r[0]), ['5.3 12:00', '5.3 11:00', '5.3 10:00', '5.3 09:05', '4.3 18:30']);
    assert.equal((await cards(page))[0][1], '68 ₪');
  });
});

test('a total of seven figures stays whole and on one line in its card', async () => {
  const big = product('b', 'ציוד', 609000.25);
  const data = documentOf({ products: [big], sales: [sale('2024-03-05', '10:00', [item(big, 2)]), sale('2024-03-05', '11:00', [item(big)])] });
  await onRegister({ data, clock: TUESDAY }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    for (const size of [SIZES.small, SIZES.wide]) {
      await page.setViewportSize(size);
      const figures = await page.locator('#rCards .card b:not(.meth)').evaluateAll((bs) => bs.map((b) => {
        const text = document.createRange();
        text.selectNodeContents(b);
        const lines = new Set([...text.getClientRects()].map((r) => Math.round(r.top))).size;
        return [b.innerText, lines, b.scrollWidth <= b.clientWidth + 1];
      }));
      assert.deepEqual(figures, [[Core.money(1827000.75), 1, true], ['2', 1, true], ['3', 1, true]], `${size.width} px`);
    }
  });
});

test('a month of sales lists the newest 500, with the screenshots of the pane', async () => {
  const data = monthOfSales(2024, 3);
  const march = data.sales;
  const newest = march.at(-1);
  const s = Core.summary(data, '2024-03-01', '2024-03-31');
  await onRegister({ data, clock: at('2024-03-31', '19:00') }, async (reg) => {
    const { page } = reg;
    await reg.tab('rep');
    await page.locator('#rng [data-r="month"]').click();
    await reg.wholeLists();
    for (const size of [SIZES.wide, SIZES.small]) {
      await page.setViewportSize(size);
      assert.equal(await page.locator('#rSales tr').count(), 500);
      const first = (await texts(page.locator('#rSales tr').first()))[0];
      assert.equal(first[0], `31.3 ${Core.tShow(newest.ts)}`);
      assert.equal((await texts(page.locator('#rSales tr').last()))[0][0], `${Core.dShow(march.at(-500).day).replace(/\.2024$/, '')} ${Core.tShow(march.at(-500).ts)}`);
      assert.equal((await cards(page))[0][1], Core.money(s.total));
      assert.equal(await page.locator('#rProd tr').count(), 12);
      // The heading row stays in view while the list scrolls.
      await page.locator('#rSales').evaluate((b) => { b.closest('.tbl').scrollTop = 4000; });
      const head = await page.locator('#rSales').evaluate((b) => {
        const t = b.closest('.tbl');
        return t.querySelector('th').getBoundingClientRect().top - t.getBoundingClientRect().top;
      });
      assert.ok(Math.abs(head) <= 1, `the heading row moved by ${head} px`);
      // A switch away and back keeps the list whole and its place.
      const place = () => page.locator('#rSales').evaluate((b) => b.closest('.tbl').scrollTop);
      const scrolled = await place();
      await reg.tab('pos');
      await reg.tab('rep');
      await reg.wholeLists();
      assert.equal(await page.locator('#rSales tr').count(), 500);
      assert.equal(await place(), scrolled);
      await page.locator('#rSales').evaluate((b) => { b.closest('.tbl').scrollTop = 0; });
      await reg.shot('reports');
      const cut = await page.locator('#rCards .card b, .rangeRow .btn').evaluateAll((es) => es.filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => e.innerText));
      assert.deepEqual(cut, [], 'nothing in the cards or the buttons is cut off');
      for (const id of ['#rFrom', '#rTo']) assert.ok((await page.locator(id).boundingBox()).width <= 170, id);
    }
  });
});

// What the stub browser was asked to open as a print window, as job ids.
const printJobs = (plim) => plim.calls('chromium').flatMap((c) => c.args.map((a) => a.match(KIT)?.[1]).filter(Boolean));

test('printing sends the range with its list and opens the print window', async () => {
  const data = documentOf({ products: Object.values(P), sales: DAY, settings: { name: 'דוכן' } });
  await onRegister({ data, clock: TUESDAY }, async (reg) => {
    const { page, plim } = reg;
    await reg.tab('rep');
    await page.locator('#rFrom').fill('2024-03-04');
    const req = page.waitForRequest('**/api/print');
    await page.locator('#rPrint').click();
    const sent = (await req).postDataJSON();
    assert.deepEqual(sent, { data: { data: Core.normalize(data), from: '2024-03-04', to: '2024-03-05', list: true }, parts: [] });
    await waitFor(() => printJobs(plim).length === 1);
    assert.equal(await reg.toast(), null);
  });
});

// Notes every showing of the busy cover with its text, from the moment it is called.
function watchBusy(page) {
  return page.evaluate(() => {
    window.__busy = [];
    const b = document.getElementById('busy');
    new MutationObserver(() => window.__busy.push(b.hidden ? '' : document.getElementById('busyText').textContent))
      .observe(b, { attributes: true, attributeFilter: ['hidden'] });
  });
}

test('a PDF shows the busy cover, then the message with its folder button; its name follows the range', async () => {
  // [first day, last day, file name]
  const cases = [
    ['2024-03-05', '2024-03-05', 'מכירות 5.3.2024.pdf'],
    ['2024-03-04', '2024-03-06', 'מכירות 4.3.2024 עד 6.3.2024.pdf'],
  ];
  await onRegister({ data: documentOf({ products: Object.values(P), sales: DAY }), clock: TUESDAY }, async (reg) => {
    const { page, plim } = reg;
    await reg.tab('rep');
    await watchBusy(page);
    for (const [from, to, name] of cases) {
      await page.locator('#rFrom').fill(from);
      await page.locator('#rTo').fill(to);
      if (await reg.toast()) await page.locator('#toastX').click();
      await page.evaluate(() => { window.__busy = []; });
      const req = page.waitForRequest('**/api/pdf');
      await page.locator('#rPdf').click();
      const sent = (await req).postDataJSON();
      assert.deepEqual([sent.data.from, sent.data.to, sent.data.list, sent.parts], [from, to, true, []]);
      await waitFor(async () => (await reg.toast()) === SAVED_PDF);
      assert.deepEqual(await page.evaluate(() => window.__busy), ['מכינים PDF...', '']);
      const file = path.join(plim.outputDir, name);
      assert.ok(fs.existsSync(file), `${name} in ${fs.readdirSync(plim.outputDir)}`);
      await waitFor(() => plim.calls('xdg-open').some((c) => c.args[0] === file));
    }
    await page.locator('#toastBtns button', { hasText: '📁 לתיקייה' }).click();
    await waitFor(() => plim.calls('xdg-open').some((c) => c.args[0] === plim.outputDir));
  });
});

test('a PDF that cannot be made hides the busy cover and shows why', async () => {
  const dirs = homeWith({ data: documentOf({ sales: DAY }) });
  await onRegister({ dirs, clock: TUESDAY, allow: [/^request POST \/api\/pdf: 400 .*Edge/] }, async (reg) => {
    const { page } = reg;
    // The program's own window has opened; from now on there is no browser to make the PDF.
    fs.rmSync(path.join(dirs.bin, 'chromium'));
    await reg.tab('rep');
    await watchBusy(page);
    await page.locator('#rPdf').click();
    await waitFor(async () => NEEDS_EDGE.test((await reg.toast()) ?? ''));
    assert.ok(await page.locator('#toast').evaluate((e) => e.classList.contains('bad')));
    assert.deepEqual(await page.evaluate(() => window.__busy), ['מכינים PDF...', '']);
    assert.ok(!fs.existsSync(path.join(dirs.docs, 'Tavrelo', 'מכירות 5.3.2024.pdf')));
  });
});

test('the day closing tells the takings and the cash in the drawer; its buttons print and save today', async () => {
  const sample = sampleAt(TUESDAY);
  await onRegister({ data: sample, clock: TUESDAY }, async (reg) => {
    const { page, plim } = reg;
    const dayClosing = async () => {
      await page.locator('#zBtn').click();
      await page.locator('#zDlg').waitFor();
      assert.equal(await page.locator('#zT').innerText(), '🧾 סגירת יום');
      return page.locator('#zText').innerText();
    };
    // A range chosen before: the day closing is always about today, and the pane behind shows it
    // at once, as its own buttons now use it.
    await reg.tab('rep');
    await page.locator('#rng [data-r="week"]').click();
    assert.equal(await dayClosing(), 'היום: 26 מכירות, 473 ₪. במזומן: 312 ₪ (ועם קופת הפתיחה: 512 ₪).');
    assert.deepEqual(await range(page), ['2024-03-05', '2024-03-05']);
    await focusIn(page, '#zDlg');
    for (const size of [SIZES.small, SIZES.wide]) {
      await reg.shot('day-closing');
      await page.setViewportSize(size);
    }

    const req = page.waitForRequest('**/api/print');
    await page.locator('#zPrint', { hasText: '🖨️ הדפסת דוח' }).click();
    const sent = (await req).postDataJSON();
    assert.deepEqual(sent, { data: { data: Core.normalize(sample), from: '2024-03-05', to: '2024-03-05', list: false }, parts: [] });
    await waitFor(() => printJobs(plim).length === 1);

    await dayClosing();
    const pdf = page.waitForRequest('**/api/pdf');
    await page.locator('#zPdf', { hasText: '📄 PDF' }).click();
    const asked = (await pdf).postDataJSON();
    assert.deepEqual([asked.name, asked.data.from, asked.data.to, asked.data.list], ['מכירות 5.3.2024', '2024-03-05', '2024-03-05', true]);
    await waitFor(async () => (await reg.toast()) === SAVED_PDF);
    // The chip mark stays until the next chip press.
    await reg.tab('pos');
    await reg.tab('rep');
    assert.deepEqual(await range(page), ['2024-03-05', '2024-03-05']);
    assert.deepEqual(await chipsOn(page), ['week']);

    // Without a float the part in parentheses goes; without sales everything is 0.
    await reg.tab('set');
    await page.locator('#sFloat').fill('');
    assert.equal(await dayClosing(), 'היום: 26 מכירות, 473 ₪. במזומן: 312 ₪.');
    await page.keyboard.press('Escape');
    await page.locator('#bkBtn').click();
    await page.locator('#bkWipe').click();
    await page.locator('#askYes').click();
    await page.locator('#sFloat').fill('150.5');
    assert.equal(await dayClosing(), 'היום: 0 מכירות, 0 ₪. במזומן: 0 ₪ (ועם קופת הפתיחה: 150.50 ₪).');
  });
});

// Each would set `__ran` if it ran as markup.
const MARKUP = ['<img src=x onerror=__ran=1>', '</script><b onclick=__ran=1>'];

test('markup in item names and the stall name shows as text in the reports and the printed report', async () => {
  const named = [product('m1', MARKUP[0], 3), product('m2', MARKUP[1], 4)];
  const data = documentOf({
    products: named,
    sales: [sale('2024-03-05', '09:00', [item(named[0], 2), item(named[1])]), sale('2024-03-05', '09:30', [{ p: '', name: MARKUP[0], price: 1, qty: 1 }])],
    settings: { name: MARKUP[1] + ' & <דוכן>' },
  });
  await onRegister({ data, clock: TUESDAY }, async (reg) => {
    const { page, plim } = reg;
    await reg.tab('rep');
    assert.deepEqual(await texts(page.locator('#rProd tr')), [[MARKUP[0], '2', '6 ₪'], [MARKUP[1], '1', '4 ₪'], [MARKUP[0], '1', '1 ₪']]);
    assert.deepEqual((await texts(page.locator('#rSales tr'))).map((r) => r[1]), [MARKUP[0], `${MARKUP[0]} ×2, ${MARKUP[1]}`]);
    await page.locator('#rPrint').click();
    const [job] = await waitFor(() => printJobs(plim).length && printJobs(plim));
    // The print page itself, without printing.
    const kit = await reg.context.newPage();
    await kit.goto(`http://${plim.addr}/kit?job=${job}`);
    const body = await kit.locator('body').innerText();
    assert.ok(body.includes(`${MARKUP[1]} & <דוכן> · סגירת יום · 5.3.2024`), body);
    assert.ok(body.includes(`${MARKUP[0]} ×2, ${MARKUP[1]}`), body);
    for (const p of [page, kit]) {
      assert.equal(await p.locator('[onerror], [onclick]').count(), 0);
      assert.equal(await p.evaluate(() => window.__ran), undefined);
    }
  });
});

const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
// pdftotext gives right-to-left lines in reading order, wrapped in direction marks; blanks may
// differ from the page.
const squeeze = (s) => s.replace(/[\s\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g, '');

test('the reports pane makes a real PDF through Chromium', { timeout: 120000 }, async () => {
  const dirs = homeWith({ data: sampleAt(TUESDAY) });
  await onRegister({ dirs, clock: TUESDAY }, async (reg) => {
    const { page, plim } = reg;
    // The stub opened the program's window; the PDF is made by the real browser.
    fs.rmSync(path.join(dirs.bin, 'chromium'));
    fs.symlinkSync('/usr/bin/chromium', path.join(dirs.bin, 'chromium'));
    await reg.tab('rep');
    await page.locator('#rPdf').click();
    await waitFor(async () => (await reg.toast()) === SAVED_PDF, { timeout: 60000 });
    const text = squeeze(pdfText(path.join(plim.outputDir, 'מכירות 5.3.2024.pdf')));
    for (const want of ['דוכן לדוגמה · סגירת יום · 5.3.2024', 'כל המכירות', 'מזומן שצריך להיות בקופה', 'כרטיס הגרלה']) {
      assert.ok(text.includes(squeeze(want)), `no "${want}" in the PDF`);
    }
    // An amount comes out of the PDF as its number and the shekel sign, in either order.
    for (const amount of ['473', '312', '512']) assert.match(text, new RegExp(`₪${amount}|${amount}₪`));
  });
});
