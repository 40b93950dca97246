// The register page with a year of sales (100,000) loaded, in headless Chromium: how long opening
// takes, how long a sale blocks the page until the sales pane is drawn again, how long the save
// that follows blocks it, the JavaScript heap, the reports pane for a month and for the year, the
// products pane with 400 products, and how long a sale stays unsaved. Run against an optimised
// build without sanitizers, in a network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=build/release unshare -n sh -c 'ip link set lo up && node bench/page_bench.mjs'
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

import { homeWith } from '../tests/e2e/lib/page.mjs';
import { startPlim } from '../tests/e2e/lib/harness.mjs';
import { median, yearOfSalesText } from './lib/year.mjs';

const Core = createRequire(import.meta.url)('../web/core.js');
const TARGETS = { open: 1000, sale: 16, save: 50, heapMB: 150, report: 100, products: 100 };

// The year moved so that its last day is today, so today's counters and last sales have work.
function yearEndingToday() {
  const d = JSON.parse(yearOfSalesText());
  const last = d.sales[d.sales.length - 1].ts;
  const shift = Math.round((Date.now() - last) / 86400000) * 86400000;
  for (const s of d.sales) {
    s.ts += shift;
    s.day = Core.key(s.ts);
  }
  return d;
}

const doc = yearEndingToday();
const dirs = homeWith({ data: doc });
const plim = await startPlim({ dirs });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--enable-precise-memory-info'] });
const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
const results = [];
const report = (name, value, target, unit = 'ms') =>
  results.push(`${name.padEnd(44)} ${value.toFixed(1).padStart(8)} ${unit}  (target ${target} ${unit}) ${value <= target ? 'met' : 'MISSED'}`);

try {
  // Opening: from navigation until the stored register's buttons take a click.
  const begun = Date.now();
  await page.goto(`http://${plim.addr}/`);
  await page.waitForFunction(() => document.querySelectorAll('#tiles .tile').length > 1, null, { polling: 'raf' });
  report('opening, navigation to a usable sales screen', Date.now() - begun, TARGETS.open);

  // The time a click's handlers block the page: from the first listener to the last.
  await page.evaluate(() => {
    window.__clicks = [];
    let begun = 0;
    document.addEventListener('click', () => { begun = performance.now(); }, true);
    window.addEventListener('click', () => window.__clicks.push(performance.now() - begun));
  });
  const saleTimes = [];
  const saveTimes = [];
  const unsaved = [];
  const dataPath = path.join(plim.configDir, 'data.json');
  for (let i = 0; i < 20; i++) {
    await page.locator('#tiles .tile').nth(i % 12).click();
    const before = fs.statSync(dataPath).mtimeMs;
    const clicked = Date.now();
    await page.locator('[data-m="card"]').click();
    saleTimes.push(await page.evaluate(() => window.__clicks[window.__clicks.length - 1]));
    // The save blocks the page while it makes its body; the upload itself runs off the thread.
    saveTimes.push(await page.evaluate(() => { const t = performance.now(); documentBody(); return performance.now() - t; }));
    while (fs.statSync(dataPath).mtimeMs === before) await new Promise((r) => setTimeout(r, 2));
    unsaved.push(Date.now() - clicked);
  }
  report('a sale, click to the redrawn sales pane (median)', median(saleTimes), TARGETS.sale);
  report('the save after it, main thread blocked (median)', median(saveTimes), TARGETS.save);
  results.push(`${'a sale unsaved, click to data.json replaced'.padEnd(44)} ${median(unsaved).toFixed(1).padStart(8)} ms  (median of 20)`);

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  report('JavaScript heap after loading and 20 sales', heap.usedSize / 1048576, TARGETS.heapMB, 'MB');

  // Reports: the month chip and the year as two dates.
  const drawTime = (fn) => page.evaluate(fn);
  await page.locator('.tabs label:has(input[value="rep"])').click();
  const month = [];
  for (let i = 0; i < 5; i++) month.push(await drawTime(() => { const t = performance.now(); document.querySelector('[data-r="month"]').click(); return performance.now() - t; }));
  report('the reports pane for this month (median of 5)', median(month), TARGETS.report);
  const year = [];
  for (let i = 0; i < 5; i++) {
    year.push(await drawTime(() => {
      const t = performance.now();
      RF = D.sales[0].day;
      drawReports();
      return performance.now() - t;
    }));
  }
  report('the reports pane for the whole year (median of 5)', median(year), TARGETS.report);

  // The products pane at the cap of 400 products.
  await page.evaluate(() => { while (D.products.length < 400) D.products.push(Core.product({ name: 'מוצר ' + D.products.length }, D.products.length)); });
  const prods = [];
  for (let i = 0; i < 5; i++) {
    prods.push(await drawTime(() => { const t = performance.now(); document.querySelector('.tabs input[value="pr"]').click(); const d = performance.now() - t; document.querySelector('.tabs input[value="rep"]').click(); return d; }));
  }
  report('the products pane with 400 products (median of 5)', median(prods), TARGETS.products);
  await page.locator('.tabs label:has(input[value="pr"])').click();
  const field = page.locator('#prods [data-k="name"]').first();
  await field.click();
  await page.evaluate(() => {
    window.__typing = [];
    let begun = 0;
    window.addEventListener('input', () => { begun = performance.now(); }, true);
    window.addEventListener('input', () => window.__typing.push(performance.now() - begun));
  });
  for (const ch of 'קפה שחור') await page.keyboard.type(ch);
  report('typing a character into a name (median)', median(await page.evaluate(() => window.__typing)), TARGETS.save);
  // The save that follows the typing, once it pauses for 300 ms, blocks as long as the one above.
} finally {
  console.log(results.join('\n'));
  await browser.close();
  await plim.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true });
}
