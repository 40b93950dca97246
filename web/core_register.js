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

  // Puts the draft's sales into a document that may lack them: a sale it does not hold is added, a
  // sale it holds with the other void flag takes the draft's flag, and the stock moves as the sales
  // screen moves it; a sale the document already holds as it stands changes nothing, so putting
  // the same draft back twice counts each sale once. Sales stay oldest first. Changes `d` in place
  // (a year of sales is not copied for a few) and gives the document's records that changed.
  function putBack(d, sales) {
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
        if (!s.void) moveStock(d, s.items, -1);
        changed.push(s);
      } else if (d.sales[k].void !== s.void) {
        const held = d.sales[k];
        held.void = s.void;
        moveStock(d, held.items, held.void ? 1 : -1);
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

  // A new sale joins the document with the next receipt number, and its items leave the stock.
  function addSale(d, s) {
    s.no = (d.settings.lastNo || 0) + 1;
    d.settings.lastNo = s.no;
    d.sales.push(s);
    moveStock(d, s.items, -1);
  }

  // A sale voided is restored and a sale restored is voided; the stock follows.
  function flipVoid(d, s) {
    s.void = !s.void;
    moveStock(d, s.items, s.void ? 1 : -1);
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
    moveStock, putBack, cartSale, addSale, flipVoid, quickAmounts, chipRange, codeSale, MAX_CODE, saveBlocks,
  }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_archive.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
