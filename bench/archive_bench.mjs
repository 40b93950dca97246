// Years of sales in the archive: a register of 100,000 sales over 14 months is opened once (its
// old months move to the archive folder), then opened again as a seller opens it the next day, and
// a report of the whole archived year is drawn from the archive files. Run against an optimised
// build without sanitizers, in a network namespace of its own (the port is fixed):
//   PLIM_BIN_DIR=build/release unshare -n sh -c 'ip link set lo up && node bench/archive_bench.mjs'
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

import { homeWith } from '../tests/e2e/lib/page.mjs';
import { startPlim } from '../tests/e2e/lib/harness.mjs';
import { median, yearOfSalesText } from './lib/year.mjs';

const Core = createRequire(import.meta.url)('../web/core.js');
const TARGETS = { open: 600, year: 1500 };
const RUNS = 5;

// The sample year stretched over 14 months that end today.
function fourteenMonths() {
  const d = JSON.parse(yearOfSalesText());
  const span = 14 * 30.4 * 86400000;
  const first = Date.now() - span;
  d.sales.forEach((s, i) => {
    s.ts = Math.round(first + (i * span) / d.sales.length);
    s.day = Core.key(s.ts);
  });
  return d;
}

const doc = fourteenMonths();
// The twelve whole months before this one: all but the last two or three come from the archive.
const now = new Date();
const FROM = Core.key(new Date(now.getFullYear() - 1, now.getMonth(), 1));
const TO = Core.key(new Date(now.getFullYear(), now.getMonth(), 0));
const dirs = homeWith({ data: doc });
const plim = await startPlim({ dirs });
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
const results = [];
const report = (name, values, target) => {
  const value = median(values);
  results.push(`${name.padEnd(52)} ${value.toFixed(1).padStart(8)} ms  (median of ${values.length}, ` +
    `target ${target} ms) ${value <= target ? 'met' : 'MISSED'}`);
};
const usable = () => page.waitForFunction(
  () => document.querySelectorAll('#tiles .tile').length > 1 && document.getElementById('busy').hidden,
  null, { polling: 'raf' });

try {
  let begun = Date.now();
  await page.goto(`http://${plim.addr}/`);
  await page.waitForFunction(() => /העברנו לארכיון/.test(document.getElementById('toastText').textContent),
    null, { timeout: 600000 });
  results.push(`${'the first opening, archive run included'.padEnd(52)} ${(Date.now() - begun).toFixed(1).padStart(8)} ms`);
  // The live document without the moved months reaches the disk just after the message. Looked
  // for by its size alone: a Node kept busy reading it would hold up the browser's messages.
  const dataPath = path.join(plim.configDir, 'data.json');
  const full = fs.statSync(dataPath).size;
  while (fs.statSync(dataPath).size === full) await new Promise((r) => setTimeout(r, 50));
  const live = JSON.parse(fs.readFileSync(dataPath, 'utf8')).sales.length;
  const files = fs.readdirSync(path.join(plim.outputDir, 'ארכיון')).filter((n) => n.endsWith('.plim'));
  results.push(`live sales after the run: ${live}; archive files: ${files.length}`);

  const opens = [];
  const years = [];
  for (let i = 0; i < RUNS; i++) {
    begun = Date.now();
    await page.goto(`http://${plim.addr}/`);
    await usable();
    opens.push(Date.now() - begun);
    await page.locator('.tabs label:has(input[value="rep"])').click();
    // Months not read yet since the page loaded: every archived month of the year is read.
    years.push(await page.evaluate(([from, to]) => new Promise((resolve) => {
      const t = performance.now();
      RF = from;
      RT = to;
      drawReports();
      const wait = () => (document.getElementById('rCards').hasAttribute('aria-busy')
        ? requestAnimationFrame(wait) : resolve(performance.now() - t));
      wait();
    }), [FROM, TO]));
  }
  report('opening after the run, navigation to a usable sales screen', opens, TARGETS.open);
  report(`a report of ${FROM} to ${TO} read from the archive, drawn`, years, TARGETS.year);
  const n = await page.locator('#rCards .card').nth(1).locator('b').innerText();
  const want = Core.summary(Core.normalize(doc), FROM, TO).n;
  results.push(`sales in the year's report: ${n} (in the document: ${want})`);
} finally {
  await browser.close();
  await plim.stop();
}
console.log(results.join('\n'));
