// normalize and summary over a year of sales at the cap (100,000), the load that the sales screen
// and the reports redraw on every change; and the two report files of the reports pane over the
// same year: the CSV text, the Word description (no list of sales beyond a month), and the Word
// description of a month that holds all 100,000 sales, each of them a row of its list.
// Run: node bench/core_bench.mjs
import { createRequire } from "node:module";
import { performance } from "node:perf_hooks";
import { SALES, median, yearOfSalesText } from "./lib/year.mjs";

// The very file the page carries, loaded as a CommonJS module.
const Core = createRequire(import.meta.url)("../web/core_export.js");

const RUNS = 15;
const TARGETS = {
  normalize: 300, summary: 15, reportCsv: 300, reportDoc: 300, "reportDoc, one month": 300,
};

// The document as the page receives it: parsed JSON text, so no record is shared with a warm copy.
const rawDocument = () => yearOfSalesText();

// prepare runs outside the timed span, so parsing the input is not counted.
function measure(fn, prepare) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const input = prepare();
    const t0 = performance.now();
    fn(input);
    times.push(performance.now() - t0);
  }
  return median(times);
}

const text = rawDocument();
let doc = null;
const normalizeMs = measure(
  (raw) => {
    doc = Core.normalize(raw);
  },
  () => JSON.parse(text)
);
const summaryMs = measure(
  (d) => Core.summary(d, "2024-01-01", "2024-12-31"),
  () => doc
);

const csvMs = measure((d) => Core.reportCsv(d, "2024-01-01", "2024-12-31"), () => doc);
const docMs = measure((d) => Core.reportDoc(d, "2024-01-01", "2024-12-31"), () => doc);
// The same sales laid over the 31 days of March, in their order.
const month = {
  ...doc,
  sales: doc.sales.map((x, i) => {
    const day = 1 + Math.floor((i * 31) / doc.sales.length);
    return { ...x, day: "2024-03-" + String(day).padStart(2, "0") };
  }),
};
const monthMs = measure((d) => Core.reportDoc(d, "2024-03-01", "2024-03-31"), () => month);

console.log(`sales: ${doc.sales.length}, document: ${(text.length / 1e6).toFixed(1)} MB of JSON`);
const results = [
  ["normalize", normalizeMs], ["summary", summaryMs],
  ["reportCsv", csvMs], ["reportDoc", docMs], ["reportDoc, one month", monthMs],
];
for (const [name, ms] of results) {
  const verdict = ms < TARGETS[name] ? "ok" : "OVER TARGET";
  console.log(`${name}: median ${ms.toFixed(1)} ms over ${RUNS} runs (target < ${TARGETS[name]} ms) ${verdict}`);
}
