// The register page with a year of sales (100,000) loaded, in headless Chromium, twice: with the
// sample stall's 12 products, and at the cap of 400 products with stock counted. For each: how
// long opening takes and what it is made of, how long a sale blocks the page until the sales pane
// is drawn and laid out again, the saves and the long tasks (over 50 ms) in the 2 s after each
// sale, the long tasks while the seller sells, saves and switches tabs, the JavaScript heap, the
// reports pane for a month and for the year (and how long the month's list takes to be whole),
// the products pane with 400 products, and how long a sale stays unsaved. Run against an optimised build without sanitizers, in a network namespace
// of its own (the port is fixed):
//   PLIM_BIN_DIR=build/release unshare -n sh -c 'ip link set lo up && node bench/page_bench.mjs'
// BENCH_ONLY=sample or BENCH_ONLY=400 runs one of the two.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

import { homeWith } from '../tests/e2e/lib/page.mjs';
import { startPlim } from '../tests/e2e/lib/harness.mjs';
import { median, yearOfSalesText } from './lib/year.mjs';

const Core = createRequire(import.meta.url)('../web/core.js');
const TARGETS = { open: 1000, sale: 16, save: 50, longTask: 50, heapMB: 150, report: 100, products: 100 };
const SALES = 20;
const AFTER_SALE_MS = 2000;
const log = (...a) => console.error(...a);

// The year moved so that its last day is today, so today's counters and last sales have work.
function yearEndingToday(options) {
  const d = JSON.parse(yearOfSalesText(options));
  const last = d.sales[d.sales.length - 1].ts;
  const shift = Math.round((Date.now() - last) / 86400000) * 86400000;
  for (const s of d.sales) {
    s.ts += shift;
    s.day = Core.key(s.ts);
  }
  return d;
}

// Installed before the page's own scripts: long tasks as they happen, and the moment the stored
// register's buttons are drawn (the sales screen is usable).
function watchPage() {
  window.__long = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__long.push({ at: e.startTime, ms: e.duration });
  }).observe({ type: 'longtask', buffered: true });
  // How long a change takes until the page is laid out again.
  window.__laidOut = (fn) => {
    const t = performance.now();
    fn();
    document.body.getBoundingClientRect();
    return performance.now() - t;
  };
  window.__usable = 0;
  new MutationObserver((_, obs) => {
    const tiles = document.getElementById('tiles');
    if (tiles && tiles.children.length > 1) {
      window.__usable = performance.now();
      obs.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

// The long tasks that began in [from, to), or with `overlapping` that ran into it.
const longTasks = (page, from, to, overlapping) =>
  page.evaluate(([a, b, o]) => window.__long.filter((t) => (o ? t.at + t.ms : t.at) > a && t.at < b), [from, to, overlapping]);
const worst = (tasks) => tasks.reduce((m, t) => Math.max(m, t.ms), 0);

async function run(browser, name, doc) {
  const results = [`-- ${name}: ${doc.products.length} products, stock ${doc.settings.stock ? 'on' : 'off'}, ${doc.sales.length} sales`];
  const report = (what, value, target, unit = 'ms') =>
    results.push(`${what.padEnd(52)} ${value.toFixed(1).padStart(8)} ${unit}  (target ${target} ${unit}) ${value <= target ? 'met' : 'MISSED'}`);
  const note = (what, text) => results.push(`${what.padEnd(52)} ${text}`);
  const dirs = homeWith({ data: doc });
  const plim = await startPlim({ dirs });
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  try {
    await page.addInitScript(watchPage);
    // Opening: from navigation until the stored register's buttons take a click.
    const begun = Date.now();
    await page.goto(`http://${plim.addr}/`);
    await page.waitForFunction(() => window.__usable > 0, null, { polling: 'raf' });
    report('opening, navigation to a usable sales screen', Date.now() - begun, TARGETS.open);
    const opening = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const st = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/api/state'));
      return {
        page: nav.responseEnd, parsed: nav.domInteractive, asked: st.requestStart, firstByte: st.responseStart,
        arrived: st.responseEnd, usable: window.__usable,
        tasks: window.__long.filter((t) => t.at < window.__usable),
      };
    });
    const f = (x) => x.toFixed(0);
    note('  opening, times from navigation (ms)',
      `page ${f(opening.page)}, scripts run ${f(opening.parsed)}, state asked ${f(opening.asked)}, first byte ${f(opening.firstByte)}, ` +
      `all in ${f(opening.arrived)}, usable ${f(opening.usable)}; long tasks ${opening.tasks.map((t) => f(t.ms)).join(' + ') || 'none'}`);
    // The time a click blocks the page: from its first listener to its last, and on to the end of
    // the style and layout that its changes need (forced here, so that it is counted).
    await page.evaluate(() => {
      window.__clicks = [];
      window.__saves = [];
      let begun = 0;
      document.addEventListener('click', () => { begun = performance.now(); }, true);
      window.addEventListener('click', () => {
        const handled = performance.now();
        document.body.getBoundingClientRect();
        window.__clicks.push({ at: begun, handlers: handled - begun, laidOut: performance.now() - begun });
      });
      // The save's own main-thread work: making its body.
      const body = window.documentBody;
      window.documentBody = function () {
        const t = performance.now();
        const b = body();
        window.__saves.push(performance.now() - t);
        return b;
      };
    });
    const usable = opening.usable;
    const saleTimes = [];
    const handlerTimes = [];
    const unsaved = [];
    const afterSale = [];
    const dataPath = path.join(plim.configDir, 'data.json');
    const tiles = await page.locator('#tiles .tile:not(#freeT)').count();
    for (let i = 0; i < SALES; i++) {
      await page.locator('#tiles .tile:not(#freeT)').nth((i * 37) % tiles).click();
      const before = fs.statSync(dataPath).mtimeMs;
      const clicked = Date.now();
      await page.locator('[data-m="card"]').click();
      const c = await page.evaluate(() => window.__clicks[window.__clicks.length - 1]);
      saleTimes.push(c.laidOut);
      handlerTimes.push(c.handlers);
      while (fs.statSync(dataPath).mtimeMs === before) {
        if (Date.now() - clicked > 20000) throw new Error('a sale was not saved within 20 s');
        await new Promise((r) => setTimeout(r, 2));
      }
      unsaved.push(Date.now() - clicked);
      await page.waitForTimeout(Math.max(0, AFTER_SALE_MS - (Date.now() - clicked)));
      afterSale.push(worst(await longTasks(page, c.at, c.at + AFTER_SALE_MS, true)));
    }
    report('a sale, click to the redrawn, laid-out pane (median)', median(saleTimes), TARGETS.sale);
    note('  the same, slowest of 20 / its handlers alone (median)', `${Math.max(...saleTimes).toFixed(1)} ms / ${median(handlerTimes).toFixed(1)} ms`);
    report('the longest task within 2 s of a sale (worst of 20)', Math.max(...afterSale), TARGETS.longTask);
    const saves = await page.evaluate(() => window.__saves);
    report('a save, main thread blocked (median)', median(saves), TARGETS.save);
    report('  the slowest save, the first after opening among them', Math.max(...saves), TARGETS.save);
    note('a sale unsaved, click to data.json replaced', `${median(unsaved).toFixed(1)} ms (median of ${SALES})`);

    // Switching tabs as the seller does, and one edit of a product, which saves.
    const tabAt = await page.evaluate(() => performance.now());
    // A tab is switched by the change event that follows the click on its label.
    await page.evaluate(() => {
      window.__changes = [];
      let begun = 0;
      document.addEventListener('change', () => { begun = performance.now(); }, true);
      window.addEventListener('change', () => {
        document.body.getBoundingClientRect();
        window.__changes.push(performance.now() - begun);
      });
    });
    const tabTimes = [];
    for (const t of ['pr', 'rep', 'set', 'pos', 'rep', 'pr']) {
      await page.locator(`.tabs label:has(input[value="${t}"])`).click();
      tabTimes.push(`${t} ${(await page.evaluate(() => window.__changes[window.__changes.length - 1])).toFixed(0)}`);
      await page.waitForTimeout(300);
    }
    const field = page.locator('#prods [data-k="name"]').first();
    await field.click();
    await page.evaluate(() => {
      window.__typing = [];
      let begun = 0;
      window.addEventListener('input', () => { begun = performance.now(); }, true);
      window.addEventListener('input', () => window.__typing.push(performance.now() - begun));
    });
    for (const ch of 'קפה שחור') await page.keyboard.type(ch);
    await page.waitForTimeout(1000);
    await page.locator('.tabs label:has(input[value="pos"])').click();
    await page.waitForTimeout(500);
    note('switching tabs, click to the laid-out pane (ms)', tabTimes.join(', '));
    report('typing a character into a name (median)', median(await page.evaluate(() => window.__typing)), TARGETS.save);
    const seller = await longTasks(page, usable, Infinity, false);
    report('the longest task once usable: selling, saving, tabs', worst(seller), TARGETS.longTask);
    note('  long tasks then (over 50 ms)', `${seller.length}: ${seller.map((t) => t.ms.toFixed(0)).join(', ') || 'none'}` +
      `; of them after the sales ${seller.filter((t) => t.at >= tabAt).length}`);

    const cdp = await page.context().newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    report('JavaScript heap after loading and 20 sales', heap.usedSize / 1048576, TARGETS.heapMB, 'MB');

    // Reports: the month chip and the year as two dates, each drawn and laid out.
    const fiveTimes = async (fn) => {
      const times = [];
      for (let i = 0; i < 5; i++) times.push(await page.evaluate(fn));
      return median(times);
    };
    await page.locator('.tabs label:has(input[value="rep"])').click();
    const month = await fiveTimes(() => window.__laidOut(() => document.querySelector('[data-r="month"]').click()));
    report('the reports pane for this month (median of 5)', month, TARGETS.report);
    // A long list shows its first rows at once and gets the rest a slice a frame: from a click on
    // the month chip after today's report until every row is in place, and the longest task then.
    await page.locator('[data-r="today"]').click();
    await page.locator('#rSales:not([aria-busy])').waitFor({ state: 'attached' });
    const whole = await page.evaluate(() => new Promise((resolve) => {
      const list = document.getElementById('rSales');
      const begun = performance.now();
      const done = () => {
        if (list.hasAttribute('aria-busy')) return requestAnimationFrame(done);
        const at = performance.now();
        resolve({ ms: at - begun, rows: list.children.length, begun, at });
      };
      document.querySelector('[data-r="month"]').click();
      requestAnimationFrame(done);
    }));
    const placing = await longTasks(page, whole.begun, whole.at, true);
    note('  the month\'s list, until whole', `${whole.rows} rows in ${whole.ms.toFixed(0)} ms; longest task then ${worst(placing).toFixed(0)} ms`);
    const year = await fiveTimes(() => window.__laidOut(() => {
      RF = D.sales[0].day;
      drawReports();
    }));
    report('the reports pane for the whole year (median of 5)', year, TARGETS.report);

    // The products pane at the cap of 400 products.
    await page.evaluate(() => { while (D.products.length < 400) D.products.push(Core.product({ name: 'מוצר ' + D.products.length }, D.products.length)); });
    const prods = await fiveTimes(() => {
      const d = window.__laidOut(() => document.querySelector('.tabs input[value="pr"]').click());
      document.querySelector('.tabs input[value="rep"]').click();
      return d;
    });
    report('the products pane with 400 products (median of 5)', prods, TARGETS.products);
    // What the page does with the reply, each step alone on the loaded document.
    await page.locator('.tabs label:has(input[value="pos"])').click();
    const steps = await page.evaluate(() => {
      const text = JSON.stringify({ data: D });
      const time = (fn) => { const t = performance.now(); fn(); return performance.now() - t; };
      let parsed = null;
      return {
        parse: time(() => { parsed = JSON.parse(text); }),
        normalize: time(() => Core.normalize(parsed.data)),
        // From an empty grid, as at the load (a later draw keeps the buttons that did not change).
        draw: time(() => { $('tiles').textContent = ''; drawSales(); document.body.getBoundingClientRect(); }),
      };
    });
    note('  the reply handled, each step alone (ms)',
      `JSON parse ${f(steps.parse)}, normalize ${f(steps.normalize)}, sales pane drawn and laid out ${f(steps.draw)}`);

  } finally {
    await page.close();
    await plim.stop();
    fs.rmSync(dirs.root, { recursive: true, force: true });
  }
  return results;
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--enable-precise-memory-info'] });
const only = process.env.BENCH_ONLY;
const out = [];
try {
  if (only !== '400') {
    log('the sample stall...');
    out.push(...await run(browser, 'the sample stall', yearEndingToday()));
  }
  if (only !== 'sample') {
    log('400 products with stock...');
    out.push(...await run(browser, 'at the cap', yearEndingToday({ cap: true })));
  }
} finally {
  console.log(out.join('\n'));
  await browser.close();
}
