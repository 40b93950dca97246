// normalize and summary over a year of sales at the cap (100,000), the load that the sales screen
// and the reports redraw on every change. Run: node bench/core_bench.mjs
import { createRequire } from "node:module";
import { performance } from "node:perf_hooks";

// The very file the page carries, loaded as a CommonJS module.
const Core = createRequire(import.meta.url)("../web/core.js");

const SALES = 100000;
const RUNS = 15;
const TARGETS = { normalize: 300, summary: 15 };

// The document as the page receives it: parsed JSON text, so no record is shared with a warm copy.
function rawDocument() {
  const d = Core.sample();
  const start = Date.UTC(2024, 0, 1, 7);
  const step = Math.floor((365 * 86400000) / SALES);
  const sales = [];
  for (let i = 0; i < SALES; i++) {
    const a = d.products[i % 12];
    const b = d.products[(i * 7 + 3) % 12];
    const items = [
      { p: a.id, name: a.name, price: a.price, qty: 1 + (i % 3) },
      { p: b.id, name: b.name, price: b.price, qty: 1 },
    ];
    if (i % 10 === 0) items.push({ p: "", name: "סכום חופשי", price: 12.5, qty: 1 });
    const total = items.reduce((t, it) => t + it.price * it.qty, 0);
    const ts = start + i * step;
    sales.push({
      id: Core.uid(), ts: ts, day: Core.key(ts), items: items, disc: 0, total: total,
      method: Object.keys(Core.METHODS)[i % 5], given: total, note: "", void: i % 97 === 0,
    });
  }
  d.sales = sales;
  return JSON.stringify(d);
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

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

console.log(`sales: ${doc.sales.length}, document: ${(text.length / 1e6).toFixed(1)} MB of JSON`);
for (const [name, ms] of [["normalize", normalizeMs], ["summary", summaryMs]]) {
  const verdict = ms < TARGETS[name] ? "ok" : "OVER TARGET";
  console.log(`${name}: median ${ms.toFixed(1)} ms over ${RUNS} runs (target < ${TARGETS[name]} ms) ${verdict}`);
}
