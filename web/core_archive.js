// Core's rules for years of sales: which old months leave the live document for the archive, the
// archive file of a month, and the document a report reads when its range reaches into the
// archive or into other registers. Pure functions, like the rest of Core. The build joins this
// file after web/core_export.js into the one Core script that the pages carry; under Node, loading
// this file gives Core with these members.
var Core = (function (Core) {
  "use strict";

  // The live document is archived once it passes either mark, with room to spare below the
  // 40 MiB of one save, and then keeps at most half of each: so a run moves many months at once
  // and comes seldom.
  const LIMITS = Object.freeze({
    sales: 50000,
    bytes: 20 * 1024 * 1024,
    keepSales: 25000,
    keepBytes: 10 * 1024 * 1024,
  });

  const MONTH = /^\d{4}-(?:0[1-9]|1[0-2])$/;
  const MONTH_NAMES = [
    "ינואר", "פברואר", "מרץ", "אפריל", "מאי", "יוני",
    "יולי", "אוגוסט", "ספטמבר", "אוקטובר", "נובמבר", "דצמבר",
  ];

  const monthOf = (day) => (typeof day === "string" ? day.slice(0, 7) : "");
  const salesOf = (d) => (d && Array.isArray(d.sales) ? d.sales : []);

  // The month before a month key.
  function previousMonth(m) {
    const y = Number(m.slice(0, 4));
    const n = Number(m.slice(5, 7));
    return n === 1 ? String(y - 1).padStart(4, "0") + "-12" : m.slice(0, 5) + String(n - 1).padStart(2, "0");
  }

  // The bytes a sale takes in the saved document, near enough to tell when it grows too large
  // without writing it out: Hebrew letters take two bytes, and each record its names and figures.
  function saleBytes(s) {
    let n = 140 + s.id.length + 2 * s.note.length;
    const items = s.items;
    for (let i = 0; i < items.length; i++) n += 44 + items[i].p.length + 2 * items[i].name.length;
    return n;
  }

  // The months whose sales move to the archive, oldest first: none while the document stays
  // within both marks; else the oldest whole months, until what stays is within half of each.
  // The month of `today` and the one before always stay, and so does a day that names no real
  // month, which has no archive file to go to.
  function monthsToMove(sales, today, limits) {
    const lim = limits || LIMITS;
    const per = new Map();
    let n = 0, bytes = 0;
    for (let i = 0; i < sales.length; i++) {
      const s = sales[i];
      const b = saleBytes(s);
      n++;
      bytes += b;
      const m = monthOf(s.day);
      const e = per.get(m);
      if (e === undefined) per.set(m, { n: 1, bytes: b });
      else {
        e.n++;
        e.bytes += b;
      }
    }
    if (n <= lim.sales && bytes <= lim.bytes) return [];
    const keepFrom = previousMonth(monthOf(today));
    const old = Array.from(per.keys()).filter((m) => MONTH.test(m) && m < keepFrom).sort();
    const out = [];
    for (const m of old) {
      if (n <= lim.keepSales && bytes <= lim.keepBytes) break;
      out.push(m);
      n -= per.get(m).n;
      bytes -= per.get(m).bytes;
    }
    return out;
  }

  // The sales of each of the months, in stored order.
  function salesByMonth(sales, months) {
    const by = new Map(months.map((m) => [m, []]));
    for (const s of sales) {
      const list = by.get(monthOf(s.day));
      if (list !== undefined) list.push(s);
    }
    return by;
  }

  // A month's archive file: a document in the backup file's form, with the live document's
  // products and settings and the month's sales. A file already there keeps its sales in its
  // order, each id once: a sale sent again (a run cut off after the write) takes its own place,
  // and new ones follow.
  function archiveDoc(d, stored, sales) {
    const fresh = new Map();
    for (const s of sales) fresh.set(s.id, s);
    const out = [];
    const seen = new Set();
    for (const s of stored ? Core.normalizeAll(stored).sales : []) {
      if (seen.has(s.id)) continue;
      seen.add(s.id);
      out.push(fresh.get(s.id) || s);
    }
    for (const s of sales) {
      if (seen.has(s.id)) continue;
      seen.add(s.id);
      out.push(s);
    }
    return { products: d.products, sales: out, settings: d.settings };
  }

  // The archived months of a range of days, of those in `archived`.
  function monthsOfRange(archived, from, to) {
    if (!(from <= to)) return [];
    const a = monthOf(from), b = monthOf(to);
    return archived.filter((m) => a <= m && m <= b);
  }

  const inRange = (s, from, to) => from <= s.day && s.day <= to;

  // The document a report of the range reads: the live document's products and settings, the
  // range's sales of the archived months (oldest month first, each in its stored order), then the
  // live document's. Each id counts once, as the live document has it: a sale that a cut-off run
  // left in both places is the same sale. With no archived month it is the live document itself.
  function withArchive(d, months, from, to) {
    if (months.length === 0) return d;
    const live = new Set();
    for (const s of d.sales) live.add(s.id);
    const sales = [];
    for (const a of months) {
      for (const s of salesOf(a)) {
        if (!inRange(s, from, to) || live.has(s.id)) continue;
        live.add(s.id);
        sales.push(s);
      }
    }
    for (const s of d.sales) if (inRange(s, from, to)) sales.push(s);
    return { products: d.products, sales: sales, settings: d.settings };
  }

  // Several registers in one report. `registers` is a list of { name, doc }, this register first.
  // Gives the document of them all over the range (the first one's products and settings, the
  // registers' sales one after another) and a line for each register: its name and figures. A
  // sale counts once, in the first register that holds it, so a register's own backup opened
  // beside it adds nothing.
  function combined(registers, from, to) {
    const seen = new Set();
    const sales = [];
    const lines = [];
    for (const r of registers) {
      const own = [];
      for (const s of salesOf(r.doc)) {
        if (!inRange(s, from, to) || seen.has(s.id)) continue;
        seen.add(s.id);
        own.push(s);
      }
      const sum = Core.summary({ sales: own }, from, to);
      lines.push({ name: r.name, n: sum.n, total: sum.total, voids: sum.voids });
      for (const s of own) sales.push(s);
    }
    const first = registers[0].doc;
    return { doc: { products: first.products, sales: sales, settings: first.settings }, lines: lines };
  }

  // Documents from other registers' files grouped by register: the stall's name, or the file's
  // name where the stall has none. Gives a list of { name, doc } with the sales of each group's
  // files together, each id once.
  function registersOf(files) {
    const by = new Map();
    for (const f of files) {
      const d = Core.normalizeAll(f.value);
      const name = d.settings.name || f.name;
      let r = by.get(name);
      if (r === undefined) {
        r = { name: name, doc: { products: d.products, sales: [], settings: d.settings }, ids: new Set() };
        by.set(name, r);
      }
      for (const s of d.sales) {
        if (r.ids.has(s.id)) continue;
        r.ids.add(s.id);
        r.doc.sales.push(s);
      }
    }
    return Array.from(by.values()).map((r) => ({ name: r.name, doc: r.doc }));
  }

  // A month key as a person reads it: מרץ 2025.
  function monthShow(m) {
    return MONTH.test(m) ? MONTH_NAMES[Number(m.slice(5, 7)) - 1] + " " + m.slice(0, 4) : m;
  }

  // What moved, in words: the months (a run of them as its first and last) and the number of
  // sales.
  function movedText(months, n) {
    const when = months.length === 1
      ? "מחודש " + monthShow(months[0])
      : "מהחודשים " + monthShow(months[0]) + " עד " + monthShow(months[months.length - 1]);
    return n.toLocaleString("he-IL") + " מכירות " + when;
  }

  return Object.freeze(Object.assign({}, Core, {
    ARCHIVE_LIMITS: LIMITS,
    saleBytes, monthsToMove, salesByMonth, archiveDoc, monthsOfRange, withArchive, combined, registersOf,
    monthShow, movedText,
  }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_export.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
