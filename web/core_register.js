// The register's rules: what a sale, a void, a restore and a draft put back do to the document,
// the amounts the cash dialog offers, the range of a report chip, what a typed or scanned code
// sells, and the save's encoding of the document in blocks. The sales screen binds and draws;
// these decide, and run under Node as they run in the page. The build joins this file last into
// the one Core script; under Node, loading it gives the whole of Core.
var Core = (function (Core) {
  "use strict";

  const { byId, byCode, cleanCode, cartTotal, sale, r2, key } = Core;

  // A sale's items give their quantities back to the stock (sign 1) or take them (sign -1), when
  // the document tracks stock; free amounts and products without a count are left alone.
  function moveStock(d, items, sign) {
    if (!d.settings.stock) return;
    for (const it of items) {
      const p = it.p ? byId(d.products, it.p) : null;
      if (p && typeof p.stock === "number") p.stock += sign * it.qty;
    }
  }

  // Which way a record moves the stock when it counts: a sale takes its items (-1), a return
  // gives them back (1).
  const stockWay = (s) => (s.of !== undefined ? 1 : -1);

  // Puts the draft's sales into a document that may lack them: a sale it does not hold is added, a
  // sale it holds with the other void flag takes the draft's flag, and the stock moves as the sales
  // screen moves it; a sale the document already holds as it stands changes nothing, so putting
  // the same draft back twice counts each sale once. Sales stay oldest first. Changes `d` in place
  // (a year of sales is not copied for a few) and gives the document's records that changed.
  function putBack(d, sales) {
    // Most loads have nothing to put back, and a year of sales makes the map below cost 50 ms.
    if (sales.length === 0) return [];
    const at = new Map();
    d.sales.forEach((s, i) => { if (!at.has(s.id)) at.set(s.id, i); });
    const changed = [];
    let late = false;
    for (const s of sales) {
      const k = at.get(s.id);
      if (k === undefined) {
        // A number the draft's sale was given is given already, even if the document never saw it.
        if (s.no > (d.settings.lastNo || 0)) d.settings.lastNo = s.no;
        const n = d.sales.length;
        if (n > 0 && s.ts < d.sales[n - 1].ts) late = true;
        at.set(s.id, d.sales.push(s) - 1);
        if (!s.void) moveStock(d, s.items, stockWay(s));
        changed.push(s);
      } else if (d.sales[k].void !== s.void) {
        const held = d.sales[k];
        held.void = s.void;
        moveStock(d, held.items, held.void ? -stockWay(held) : stockWay(held));
        changed.push(held);
      }
    }
    // Array sorting is stable: sales of one moment keep their order.
    if (late) d.sales.sort((a, b) => a.ts - b.ts);
    return changed;
  }

  // The sale of a cart at `now`, paid with `method`; `given` is what the customer handed over
  // (cash), else the total. It is not in the document yet (addSale).
  function cartSale(cart, disc, method, given, now) {
    const t = cartTotal(cart, disc);
    return sale({
      ts: now, items: cart, disc: disc, total: t.total, method: method,
      given: given === undefined ? t.total : given,
    });
  }

  // A new sale joins the document with the next receipt number, and its items leave the stock (a
  // return's come back).
  function addSale(d, s) {
    s.no = (d.settings.lastNo || 0) + 1;
    d.settings.lastNo = s.no;
    d.sales.push(s);
    moveStock(d, s.items, stockWay(s));
  }

  // A sale voided is restored and a sale restored is voided; the stock follows.
  function flipVoid(d, s) {
    s.void = !s.void;
    moveStock(d, s.items, s.void ? -stockWay(s) : stockWay(s));
  }

  // The sale of a cart paid in parts (`pays`, a list of { method, amount } summing to the total).
  // `given` is the cash handed over for the cash part; the record keeps it with the other parts,
  // as any sale keeps what was handed over, so its change reads the same with or without `pays`.
  // The sale's method is its largest part's (the first of equals).
  function splitSale(cart, disc, pays, given, now) {
    const t = cartTotal(cart, disc);
    let top = pays[0];
    let cash = 0;
    for (const p of pays) {
      if (p.amount > top.amount) top = p;
      if (p.method === "cash") cash = p.amount;
    }
    const handed = given === undefined ? cash : given;
    return sale({
      ts: now, items: cart, disc: disc, total: t.total, method: top.method,
      given: r2(t.total - cash + handed), pays: pays,
    });
  }

  // A return's lines match the sale's lines by product, name and price: an item holds no more.
  const lineKey = (it) => it.p + "\u0000" + it.name + "\u0000" + it.price;

  // The returns that count against a sale: those of the document not voided.
  function returnsOf(d, s) {
    return d.sales.filter((x) => x.of === s.id && !x.void);
  }

  // How many of each of the sale's lines may still come back: its quantity less what the
  // document's returns already gave back of it. Lines alike share what came back, first line first.
  function returnLeft(d, s) {
    const back = new Map();
    for (const r of returnsOf(d, s)) {
      for (const it of r.items) back.set(lineKey(it), (back.get(lineKey(it)) || 0) + it.qty);
    }
    return s.items.map((it) => {
      const k = lineKey(it);
      const used = Math.min(back.get(k) || 0, it.qty);
      back.set(k, (back.get(k) || 0) - used);
      return it.qty - used;
    });
  }

  // Why voiding or restoring `s` would give money or items back twice, or null when it may flip.
  // A sale with returns that count would be refunded whole on top of them; a voided return would,
  // once restored, bring back lines that later returns have given back since.
  function flipRefusal(d, s) {
    if (s.of === undefined) {
      if (!s.void && returnsOf(d, s).length) return "למכירה הזאת יש החזרות. קודם מבטלים אותן, ואחר כך את המכירה.";
      return null;
    }
    if (!s.void) return null;
    const first = byId(d.sales, s.of);
    if (!first) return null; // its sale is in an archived month
    if (first.void) return "המכירה שממנה הוחזר מבוטלת, ואי אפשר להחזיר ממנה שוב.";
    const left = new Map();
    returnLeft(d, first).forEach((n, i) => {
      const k = lineKey(first.items[i]);
      left.set(k, (left.get(k) || 0) + n);
    });
    for (const it of s.items) {
      const k = lineKey(it);
      if ((left.get(k) || 0) < it.qty) return "הפריטים של ההחזרה הזאת כבר הוחזרו בהחזרה אחרת.";
      left.set(k, left.get(k) - it.qty);
    }
    return null;
  }

  // A return of `qtys` (how many of each of the sale's lines come back) at `now`, refunded by
  // `method`: { sale } to add with addSale, or { error } saying why not. It gives back the lines'
  // prices, never more than what is left of what the customer paid for the sale.
  function returnSale(d, s, qtys, method, now) {
    if (s.void) return { error: "המכירה מבוטלת: אין ממנה מה להחזיר." };
    if (s.of !== undefined) return { error: "זו החזרה, ואי אפשר להחזיר ממנה." };
    const left = returnLeft(d, s);
    if (left.every((n) => n === 0)) return { error: "כל הפריטים במכירה הזאת כבר הוחזרו." };
    const items = [];
    let sum = 0;
    for (let i = 0; i < s.items.length; i++) {
      const q = Array.isArray(qtys) ? qtys[i] || 0 : 0;
      if (!Number.isInteger(q) || q < 0) return { error: "כמות להחזרה לא תקינה." };
      if (q > left[i]) {
        return { error: left[i] === 0 ? "“" + s.items[i].name + "” כבר הוחזר כולו."
          : "מ“" + s.items[i].name + "” אפשר להחזיר עד " + left[i] + "." };
      }
      if (q === 0) continue;
      const it = s.items[i];
      items.push({ p: it.p, name: it.name, price: it.price, qty: q });
      sum += it.price * q;
    }
    if (items.length === 0) return { error: "בוחרים לפחות פריט אחד להחזרה." };
    const paid = returnsOf(d, s).reduce((t, r) => t + r.total, s.total);
    const refund = r2(Math.max(0, Math.min(sum, paid)));
    return { sale: sale({ ts: now, items: items, total: -refund, method: method, given: 0, of: s.id }) };
  }

  // What the cash dialog offers for a total: the total itself, then the round sums above it that
  // the next notes make, four at most.
  function quickAmounts(t) {
    const list = [t];
    for (const note of [10, 20, 50, 100, 200]) {
      const m = Math.ceil(t / note) * note;
      if (m > t && list.indexOf(m) < 0) list.push(m);
    }
    return list.slice(0, 4);
  }

  // The range a report chip stands for on the day of `now` (a Date), as [first, last] day keys:
  // "today", "yest", "week" (from Sunday) or else the month so far.
  function chipRange(r, now) {
    const today = key(now);
    const y = now.getFullYear();
    const m = now.getMonth();
    const day = now.getDate();
    if (r === "today") return [today, today];
    if (r === "yest") {
      const yest = key(new Date(y, m, day - 1));
      return [yest, yest];
    }
    if (r === "week") return [key(new Date(y, m, day - now.getDay())), today];
    return [key(new Date(y, m, 1)), today];
  }

  // A code as long as the longest a product may have; the keyboard collects no more.
  const MAX_CODE = 32;
  // A number the keypad could have taken: at most nine characters.
  const AMOUNT = /^(?:\d+\.?\d*|\.\d+)$/;
  const MAX_AMOUNT_TEXT = 9;

  // What a code typed or scanned on the sales screen sells: the product that has it, else a number
  // as a free amount, else nothing ({ product } or { amount } or null). A number longer than the
  // keypad takes (an unknown barcode, say) is no amount the seller meant.
  function codeSale(products, typed) {
    const p = cleanCode(typed) === typed && typed.length <= MAX_CODE ? byCode(products, typed) : null;
    if (p) return { product: p };
    if (AMOUNT.test(typed) && typed.length <= MAX_AMOUNT_TEXT) return { amount: r2(parseFloat(typed)) };
    return null;
  }

  // A save sends the whole document. With a year of sales that is some 30 MB, and turning it into
  // text in one go blocks the page for a third of a second. Sales change only through their void
  // flag and new ones are appended, so the sales are kept as blocks of SAVE_BLOCK sales, each
  // already encoded (`wrap` turns a block's text into what the body is made of: a Blob, in the
  // page); a save encodes again only the blocks whose sales changed, and its parts joined are byte
  // for byte what JSON.stringify(d) would give.
  const SAVE_BLOCK = 1000;

  // Joining costs for each part joined (a Blob of a hundred parts takes milliseconds), so the blocks
  // are also kept joined in groups of SAVE_GROUP, each group joined again only when one of its blocks
  // changed. `wrap` makes a block's part of its text, `join` one part of a list of parts.
  const SAVE_GROUP = 10;

  function saveBlocks(wrap, join = (list) => list.join("")) {
    const blocks = []; // { sales: the records, voids: their flags at encoding, part }
    const groups = []; // { parts: its blocks' parts, part: them joined }

    const count = (d) => Math.ceil(d.sales.length / SAVE_BLOCK);

    // Block k of the document's sales, encoded.
    function block(d, k) {
      const from = k * SAVE_BLOCK;
      const to = Math.min(d.sales.length, from + SAVE_BLOCK);
      const old = blocks[k];
      if (old && old.sales.length === to - from) {
        let same = true;
        for (let i = from; i < to && same; i++) {
          const s = d.sales[i];
          same = old.sales[i - from] === s && old.voids[i - from] === s.void;
        }
        if (same) return old.part;
      }
      const sales = d.sales.slice(from, to);
      const voids = sales.map((s) => s.void);
      const text = sales.map((s) => JSON.stringify(s)).join(",");
      blocks[k] = { sales: sales, voids: voids, part: wrap(text) };
      return blocks[k].part;
    }

    // Group g of the n blocks, joined.
    function group(d, g, n) {
      const own = [];
      for (let k = g * SAVE_GROUP; k < Math.min(n, (g + 1) * SAVE_GROUP); k++) own.push(block(d, k));
      const old = groups[g];
      if (old && old.parts.length === own.length && old.parts.every((p, i) => p === own[i])) return old.part;
      const list = [];
      own.forEach((p, i) => list.push(...(i > 0 ? [",", p] : [p])));
      groups[g] = { parts: own, part: join(list) };
      return groups[g].part;
    }

    // The whole document's parts, in order.
    function parts(d) {
      const n = count(d);
      const m = Math.ceil(n / SAVE_GROUP);
      blocks.length = Math.min(blocks.length, n);
      groups.length = Math.min(groups.length, m);
      const out = ['{"products":' + JSON.stringify(d.products) + ',"sales":['];
      for (let g = 0; g < m; g++) {
        if (g > 0) out.push(",");
        out.push(group(d, g, n));
      }
      out.push('],"settings":' + JSON.stringify(d.settings) + "}");
      return out;
    }

    return { count, block, parts };
  }

  return Object.freeze(Object.assign({}, Core, {
    moveStock, putBack, cartSale, splitSale, returnLeft, returnSale, flipRefusal, addSale, flipVoid, quickAmounts, chipRange, codeSale, MAX_CODE, saveBlocks,
  }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_archive.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
