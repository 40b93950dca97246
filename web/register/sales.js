// The sales screen: category chips, product buttons, the cart with its discount, payment (the cash
// dialog works out the change), the keypad, today's counters and the last sales with void and
// restore.

function drawSales() {
  drawChips();
  drawTiles();
  drawCart();
  drawToday();
  drawLast();
}

function drawChips() {
  var list = Core.cats(D);
  if (CAT !== "" && list.indexOf(CAT) < 0) setCategory("");
  var chips = [];
  if (list.length) {
    chips.push(h("button", { type: "button", class: CAT === "" ? "chip on" : "chip", "data-c": "" }, "הכל"));
    for (var i = 0; i < list.length; i++) {
      chips.push(h("button", { type: "button", class: list[i] === CAT ? "chip on" : "chip", "data-c": list[i] }, list[i]));
    }
  }
  $("cats").innerHTML = markup(chips);
}

var COLOR = /^#[0-9a-fA-F]{6}$/;

// The buttons as last drawn: each shown product with its place in the list, its button's markup
// (as text, to compare) and the button itself, so that a draw replaces only the buttons whose
// markup changed.
var TILES = [];
var FREE_TILE = h("button", { type: "button", class: "tile free", id: "freeT" },
  h("span", { class: "em" }, "🔢"), h("span", { class: "nm" }, "סכום חופשי"), h("span", { class: "pr" }, "₪")).html;

function tileHtml(p, i) {
  var badge = null;
  if (D.settings.stock && typeof p.stock === "number") {
    badge = h("span", { class: p.stock <= 5 ? "badge low" : "badge" }, p.stock);
  }
  var color = COLOR.test(p.color) ? p.color : Core.COLORS[i % 10];
  return h("button", { type: "button", class: "tile", "data-p": p.id, style: "--c:" + color, title: p.name },
    badge, h("span", { class: "em" }, p.emoji || "🛍️"), h("span", { class: "nm" }, p.name),
    h("span", { class: "pr" }, money(p.price))).html;
}

function redrawTile(t, html) {
  if (t.html === html) return;
  var made = document.createElement("template");
  made.innerHTML = html;
  var el = made.content.firstChild;
  t.el.replaceWith(el);
  t.el = el;
  t.html = html;
}

function drawTiles() {
  var shown = [];
  for (var i = 0; i < D.products.length; i++) {
    var p = D.products[i];
    if (p.hide || (CAT !== "" && p.cat !== CAT)) continue;
    shown.push({ p: p, i: i, html: tileHtml(p, i), el: null });
  }
  var grid = $("tiles");
  var same = shown.length === TILES.length && grid.children.length === TILES.length + 1;
  for (var k = 0; same && k < shown.length; k++) same = shown[k].p === TILES[k].p && TILES[k].el.parentNode === grid;
  if (same) {
    for (k = 0; k < shown.length; k++) {
      TILES[k].i = shown[k].i;
      redrawTile(TILES[k], shown[k].html);
    }
    return;
  }
  grid.innerHTML = shown.map(function (t) { return t.html; }).join("") + FREE_TILE;
  for (k = 0; k < shown.length; k++) shown[k].el = grid.children[k];
  TILES = shown;
}

// The buttons of the products that a sale, a void or a restore moved the stock of.
function drawSoldTiles(items) {
  for (var i = 0; i < items.length; i++) {
    var p = items[i].p ? Core.byId(D.products, items[i].p) : null;
    for (var k = 0; p && k < TILES.length; k++) {
      if (TILES[k].p === p) redrawTile(TILES[k], tileHtml(p, TILES[k].i));
    }
  }
}

function drawCart() {
  var t = Core.cartTotal(CART, DISC);
  var lines = CART.map(function (l, i) {
    return h("div", { class: "ci", "data-i": i },
      h("span", { class: "ciN", title: l.name }, l.name),
      h("span", { class: "qty" },
        h("button", { type: "button", class: "ib", "data-q": -1, "aria-label": "פחות", title: "פחות" }, "−"),
        h("b", {}, l.qty),
        h("button", { type: "button", class: "ib", "data-q": 1, "aria-label": "יותר", title: "יותר" }, "+")),
      h("span", { class: "ciS" }, money(l.price * l.qty)));
  });
  $("items").innerHTML = lines.length ? markup(lines) : h("p", { class: "mini empty" }, "לוחצים על מוצר כדי להוסיף");
  drawSold();
  $("tot").textContent = money(t.total);
  $("discTxt").textContent = DISC !== 0 ? "הנחה " + money(DISC) + " (מתוך " + money(t.sub) + ")" : "";
  var pay = document.querySelectorAll(".paygrid [data-m]");
  for (var k = 0; k < pay.length; k++) pay[k].disabled = CART.length === 0;
  cartDrawn();
  showCustomer();
}

var COUNT = new Intl.NumberFormat("he-IL", { maximumFractionDigits: 0 });

// A count as the seller reads it, grouped like money: 20,120.
function countText(n) { return COUNT.format(n); }

// The last sale's confirmation (SOLD) stands in the cart until the next product goes in: a message
// over the tiles would lie where the next customer's products are pressed.

function drawSold() {
  if (CART.length) setSold(null);
  var box = $("sold");
  box.hidden = !SOLD;
  box.innerHTML = SOLD ? markup(SOLD.text, SOLD.change ? [" · ", h("b", {}, SOLD.change)] : null) : "";
  drawReceiptButtons(SOLD && SOLD.id);
}

// Today's counters as running sums: one walk over every stored sale when the day or the list of
// sales is another than at the last walk, and from then on each sale, void and restore moves them.
var TODAY = { day: "", sales: null, length: 0, n: 0, total: 0 };

function todayCounts() {
  var day = Core.today();
  if (TODAY.day !== day || TODAY.sales !== D.sales || TODAY.length !== D.sales.length) {
    var s = Core.summary(D, day, day);
    TODAY = { day: day, sales: D.sales, length: D.sales.length, n: s.n, total: s.total };
  }
  return TODAY;
}

// Before a sale starts to count (+1: a new one, `added` to the list, or a restored one) or stops
// (-1: voided). Counters that are not those of the list as it stands are left to the next walk.
function countToday(s, sign, added) {
  var t = TODAY;
  if (t.sales !== D.sales || t.length !== D.sales.length || t.day !== s.day) return;
  if (s.of === undefined) t.n += sign; // a return is no sale: it only lowers the takings
  t.total = Core.r2(t.total + sign * s.total);
  if (added) t.length++;
}

function drawToday() {
  var t = todayCounts();
  $("tdN").textContent = countText(t.n) + " מכירות";
  $("tdT").textContent = money(t.total);
}

// Today's sales, the last six in stored order, newest first. Sales are stored oldest first, so
// the walk goes backwards and stops once it has six.
function todaysLast(n) {
  var day = Core.today();
  var out = [];
  for (var i = D.sales.length - 1; i >= 0 && out.length < n; i--) {
    if (D.sales[i].day === day) out.push(D.sales[i]);
  }
  return out;
}

function itemNames(items) {
  return items.map(function (it) { return it.name; }).join(", ");
}

function drawLast() {
  var rows = todaysLast(6).map(function (s) {
    var back = s.of !== undefined;
    var names = (back ? "↩ " : "") + itemNames(s.items);
    return h("div", { class: (s.void ? "lrow v" : "lrow") + (back ? " ret" : "") },
      h("span", { class: "lt" }, Core.tShow(s.ts)),
      h("span", { class: "li", title: names }, methodOf(s.method).icon + " " + names),
      h("b", { class: "ls" }, money(s.total)),
      // The actions on a line of their own: beside the time, the names and the sum, three buttons
      // of a finger's size would leave the names no room in a cart column.
      h("span", { class: "lacts" },
        returnButton(s),
        h("button", { type: "button", class: "ib", "data-rc": s.id, "aria-label": "קבלה", title: "🧾 קבלה" }, "🧾"),
        h("button", { type: "button", class: "ib", "data-v": s.id, "aria-label": s.void ? "להחזיר" : "ביטול",
          title: s.void ? "להחזיר" : "ביטול המכירה" }, s.void ? "↩" : "✕")));
  });
  $("last").innerHTML = rows.length ? markup(rows) : h("p", { class: "mini" }, "עוד אין מכירות היום.");
}

// ---- The cart ----

function cartFull() {
  Base.toast("בסל יש כבר " + MAX_LINES + " שורות, וזה המקסימום למכירה אחת. אפשר לסיים אותה ולהמשיך בסל חדש.", null, true);
}

// A sale keeps a line's price up to MAX_PRICE and its total up to MAX_TOTAL; beyond them it would
// be stored as another sale than the one paid.
var MAX_PRICE = 10000000;
var MAX_TOTAL = 100000000;

// Whether the cart may grow by `more` shekels; says why not when it may not.
function roomFor(more) {
  if (Core.cartTotal(CART, 0).sub + more <= MAX_TOTAL) return true;
  Base.toast("מכירה אחת יכולה להגיע עד " + money(MAX_TOTAL) + ". אפשר לסיים אותה ולהמשיך בסל חדש.", null, true);
  return false;
}

function addProduct(id) {
  var p = Core.byId(D.products, id);
  if (!p) return;
  for (var i = 0; i < CART.length; i++) {
    if (CART[i].p === p.id) return changeQty(i, 1);
  }
  if (CART.length >= MAX_LINES) return cartFull();
  if (!roomFor(p.price)) return;
  CART.push({ p: p.id, name: p.name, price: p.price, qty: 1 });
  drawCart();
}

function addFree(amount) {
  if (!(amount > 0)) return;
  if (amount > MAX_PRICE) {
    Base.toast("סכום חופשי יכול להגיע עד " + money(MAX_PRICE) + ".", null, true);
    return;
  }
  if (CART.length >= MAX_LINES) return cartFull();
  if (!roomFor(amount)) return;
  CART.push({ p: "", name: "סכום חופשי", price: amount, qty: 1 });
  drawCart();
}

function changeQty(i, by) {
  var l = CART[i];
  if (!l) return;
  if (l.qty + by > MAX_QTY) {
    Base.toast("אפשר עד " + MAX_QTY + " יחידות בשורה אחת.", null, true);
    return;
  }
  if (by > 0 && !roomFor(l.price * by)) return;
  l.qty += by;
  if (l.qty <= 0) CART.splice(i, 1);
  if (!CART.length) setDiscount(0);
  drawCart();
}

function clearCart() {
  setCart([], 0);
  drawCart();
}

function askDiscount() {
  if (!CART.length) return;
  var sub = Core.cartTotal(CART, 0).sub;
  openPad("הנחה בשקלים (או כתבו % בסוף)", function (amount, typed) {
    setDiscount(typed.charAt(typed.length - 1) === "%" ? Core.r2(sub * Math.min(amount, 100) / 100) : Math.min(amount, sub));
    drawCart();
  }, true);
}

// ---- Keypad ----

function openPad(title, run, pct) {
  setPad({ v: "", run: run, pct: pct });
  $("pdT").textContent = title;
  $("pdPct").hidden = !pct;
  showPad();
  Base.open("padDlg");
}

function showPad() { $("pdV").textContent = PAD.v || "0"; }

// One character from a key or the keyboard, under the keypad's three rules.
function padKey(k) {
  var v = PAD.v;
  if (k === "back") v = v.slice(0, -1);
  else if (k === "." && v.indexOf(".") >= 0) return;
  else if (k === "%" && !PAD.pct) return;
  else v += k;
  PAD.v = v.slice(0, 9);
  showPad();
}

function padOk() {
  var n = parseFloat(PAD.v);
  var amount = Core.r2(Number.isFinite(n) ? n : 0);
  var run = PAD.run;
  var typed = PAD.v;
  PAD.run = null;
  Base.close("padDlg");
  if (run) run(amount, typed);
}

// ---- Cash ----

function givenAmount() {
  var g = parseFloat($("cGiven").value);
  return Number.isFinite(g) ? g : 0;
}

function drawChange() {
  var t = cashDue();
  var g = givenAmount();
  var out = $("cChg");
  out.classList.remove("short");
  if (g > t) out.innerHTML = markup("עודף: ", h("b", {}, money(g - t)));
  else if (g !== 0 && g < t) {
    out.textContent = "חסר " + money(t - g);
    out.classList.add("short");
  } else out.textContent = "";
}

function openCash() {
  $("cTot").textContent = money(Core.cartTotal(CART, DISC).total);
  $("cGiven").value = "";
  resetSplit();
  drawQuick();
  drawChange();
  Base.open("cashDlg");
  setTimeout(function () { $("cGiven").focus(); }, 50);
}

function cashOk() {
  var pays = SPLIT ? takenParts() : undefined;
  if (pays === null) return;
  var t = cashDue();
  var g = givenAmount();
  if (!(g > 0)) g = t;
  if (g < t) {
    Base.toast("הסכום שהתקבל קטן מהסכום לתשלום.", null, true);
    return;
  }
  // A sale keeps at most this much received; more is a slip (a barcode scanned into the field),
  // and would be stored as another amount than the one shown.
  if (g > MAX_GIVEN) {
    Base.toast("הסכום שהתקבל גדול מדי. בודקים את הסכום ומקלידים שוב.", null, true);
    return;
  }
  if (g > 10 * t + 1000) {
    // Far more than anyone pays with: most likely a code scanned into the field.
    Base.ask("לקבל " + money(g) + "?", "זה הרבה יותר מהסכום לתשלום, " + money(t) + ": העודף יהיה " +
      money(g - t) + ". אם נסרק ברקוד לשדה, חוזרים ומקלידים את הסכום.", "✓ כן, התקבלו " + money(g),
    function () { cashDone(g, pays); });
    return;
  }
  cashDone(g, pays);
}

// `g` is the cash received; `pays` the parts of a split payment, if it is one.
function cashDone(g, pays) {
  Base.close("cashDlg");
  finishSale("cash", g, pays);
}

function pay(method) {
  if (!CART.length) return;
  if (method === "cash") openCash();
  else finishSale(method);
}

// ---- Finishing, voiding and restoring ----

function finishSale(method, given, pays) {
  if (!CART.length) return;
  var s = pays ? Core.splitSale(CART, DISC, pays, given, Date.now()) : Core.cartSale(CART, DISC, method, given, Date.now());
  countToday(s, 1, true);
  Core.addSale(D, s);
  ownSale(s);
  setCart([], 0);
  // A sale is takings: it goes to the disk at once, not after the typing delay.
  save(true);
  beep();
  setSold({
    text: "✓ מכירה של " + money(s.total) + " (" + Core.methodText(s) + ")",
    change: method === "cash" && s.given > s.total ? "עודף " + money(s.given - s.total) : "",
    id: s.id,
  });
  drawAfterSale(s);
}

function flipVoid(s) {
  countToday(s, s.void ? 1 : -1, false);
  Core.flipVoid(D, s);
  ownSale(s);
  save(true);
  drawAfterSale(s);
}

// What a sale, a void or a restore changes on the sales screen: the buttons of the products whose
// stock moved, the cart, the counters and the last sales. The chips and the other buttons stay,
// and today's report follows when the page is idle.
function drawAfterSale(s) {
  if (D.settings.stock) drawSoldTiles(s.items);
  drawCart();
  drawToday();
  drawLast();
  drawReportSoon();
}

function voidOrRestore(id) {
  var s = Core.byId(D.sales, id);
  if (!s) return;
  var refused = Core.flipRefusal(D, s);
  if (refused) return Base.toast(refused, null, true);
  if (s.void) return flipVoid(s);
  Base.ask("לבטל את המכירה?", "מכירה של " + money(s.total) + " משעה " + Core.tShow(s.ts) +
    ". היא תישאר ברשימה, מסומנת כמבוטלת, ולא תיספר.", "✕ ביטול המכירה", function () { flipVoid(s); });
}

// The sale's sound: two tones, the second 90 ms after the first, each fading from 0.12 to almost
// nothing over 250 ms and stopped at 300 ms. It is rendered once into a WAV file that an audio
// element plays, because making a Web Audio context holds the page for some 70 ms, and the first
// sale would pay for it.
var BEEP_TONES = [[1046, 0], [1318, 0.09]];
var BEEP_RATE = 22050;
var BEEP = null; // the audio element, made at the first beep

// The sound as the bytes of a WAV file: 16-bit mono PCM.
function beepWav() {
  var fade = Math.round(0.25 * BEEP_RATE);
  var length = Math.round(0.3 * BEEP_RATE);
  var n = Math.round(0.39 * BEEP_RATE);
  var wave = new Float64Array(n);
  BEEP_TONES.forEach(function (tone) {
    var from = Math.round(tone[1] * BEEP_RATE);
    var step = 2 * Math.PI * tone[0] / BEEP_RATE;
    var gain = 0.12;
    var by = Math.pow(0.0001 / 0.12, 1 / fade);
    for (var i = 0; i < length && from + i < n; i++) {
      wave[from + i] += gain * Math.sin(step * i);
      if (i < fade) gain *= by;
    }
  });
  var v = new DataView(new ArrayBuffer(44 + 2 * n));
  var at = 0;
  function text(t) { for (var i = 0; i < t.length; i++) v.setUint8(at++, t.charCodeAt(i)); }
  function u32(x) { v.setUint32(at, x, true); at += 4; }
  function u16(x) { v.setUint16(at, x, true); at += 2; }
  text("RIFF"); u32(36 + 2 * n); text("WAVEfmt "); u32(16);
  u16(1); u16(1); u32(BEEP_RATE); u32(2 * BEEP_RATE); u16(2); u16(16);
  text("data"); u32(2 * n);
  for (var i = 0; i < n; i++) u16(Math.round(wave[i] * 32767) & 0xffff);
  return v.buffer;
}

function beep() {
  if (!D.settings.sound) return;
  try {
    if (!BEEP) BEEP = new window.Audio(window.URL.createObjectURL(new Blob([beepWav()], { type: "audio/wav" })));
    BEEP.currentTime = 0;
    // A window that may not play sound yet refuses.
    BEEP.play().catch(function () {});
  } catch (e) {
    // No sound is no reason to stop a sale.
  }
}

// ---- Handlers ----

function wireSales() {
  $("cats").addEventListener("click", function (e) {
    var chip = e.target.closest("[data-c]");
    if (!chip) return;
    setCategory(chip.getAttribute("data-c"));
    drawSales();
  });
  $("tiles").addEventListener("click", function (e) {
    var tile = e.target.closest(".tile");
    if (!tile) return;
    if (tile.id === "freeT") openPad("סכום חופשי", addFree, false);
    else addProduct(tile.getAttribute("data-p"));
  });
  $("items").addEventListener("click", function (e) {
    var b = e.target.closest("[data-q]");
    if (!b) return;
    changeQty(Number(b.closest(".ci").getAttribute("data-i")), Number(b.getAttribute("data-q")));
  });
  $("discBtn").addEventListener("click", askDiscount);
  $("clrBtn").addEventListener("click", clearCart);
  document.querySelector(".paygrid").addEventListener("click", function (e) {
    var b = e.target.closest("[data-m]");
    if (b) pay(b.getAttribute("data-m"));
  });
  $("last").addEventListener("click", function (e) {
    var b = e.target.closest("[data-v]");
    if (b) voidOrRestore(b.getAttribute("data-v"));
    var r = e.target.closest("[data-r]");
    if (r) openReturn(r.getAttribute("data-r"));
  });
  wireSplit();
  wireReturns();
  $("pad").addEventListener("click", function (e) {
    var b = e.target.closest("[data-k]");
    if (b) padKey(b.getAttribute("data-k"));
  });
  $("pdOk").addEventListener("click", padOk);
  $("cGiven").addEventListener("input", drawChange);
  $("cGiven").addEventListener("keydown", function (e) {
    if (e.key === "Enter") {
      e.preventDefault();
      $("cOk").click();
    }
  });
  $("cQuick").addEventListener("click", function (e) {
    var b = e.target.closest("[data-v]");
    if (!b) return;
    $("cGiven").value = b.getAttribute("data-v");
    drawChange();
  });
  $("cOk").addEventListener("click", cashOk);
  // While the keypad shows, the keyboard types into it and nowhere else.
  document.addEventListener("keydown", function (e) {
    if ($("padDlg").hidden || e.ctrlKey || e.altKey || e.metaKey) return;
    var k = e.key;
    if (/^[0-9.]$/.test(k) || (k === "%" && PAD.pct)) padKey(k);
    else if (k === "Backspace") padKey("back");
    else if (k === "Enter") padOk();
    else if (k !== "%") return;
    e.preventDefault();
    e.stopPropagation();
  }, true);
}
