// The cart that survives and the carts that wait: the open cart, its discount and up to nine
// parked carts are kept in the draft ("/api/draft"), apart from the data document, and come back
// when the page starts again. The draft also keeps the sales that no save holds yet (unsaved.js).

var draftT = 0;         // the pending draft save
var draftReady = false; // the stored draft has been read; before that, saving would wipe it
var draftSent = null;   // the text of the last draft written (or read), so a redraw sends nothing

function draftText() { return JSON.stringify(Core.toDraft(CART, DISC, WAIT, unsavedSales())); }

// A draft that did not reach the disk is sent again with the next change; the sales themselves
// are saved, and reported, by save(). One call at a time: two in flight could bring back, at the
// next start, a cart that was already paid.
var drafts = oneAtATime(function (closing) {
  if (!draftReady) return null;
  return whileWorking(closing, function () {
    var text = draftText();
    if (text === draftSent) return null;
    draftSent = text;
    // Three bytes at most for each UTF-16 unit: the size of the sent body without encoding it.
    return Base.send("/api/draft", postInit(text, text.length * 3, closing)).catch(function () { draftSent = null; });
  });
});

function sendDraft(closing) {
  clearTimeout(draftT);
  draftT = 0;
  drafts.send(closing);
}

// Called whenever the cart is drawn. An emptied cart (a sale, a clear) goes to the disk at once,
// so a crash right after a sale cannot bring the paid cart back.
function keepDraft() {
  if (!draftReady) return;
  clearTimeout(draftT);
  draftT = 0;
  if (CART.length === 0 && draftSent !== null && draftSent !== draftText()) sendDraft(false);
  else draftT = setTimeout(function () { sendDraft(false); }, 300);
}

window.addEventListener("pagehide", function () {
  if (draftT || draftSoon || drafts.again || (draftReady && draftSent !== draftText())) sendDraft(true);
});

// The draft of "/api/state", once the document is loaded.
function restoreDraft(stored) {
  draftReady = true;
  var d = Core.draft(stored);
  if (!d) return;
  setWaiting(d.waiting);
  if (d.cart.length && !CART.length) {
    setCart(d.cart, d.disc);
    Base.toast("הסל שהיה פתוח חזר");
  }
  draftSent = draftText();
}

// ---- Parked carts ----

var MAX_WAITING = 9;

function parkCart() {
  if (!CART.length) return;
  if (WAIT.length >= MAX_WAITING) {
    Base.toast("אפשר להחזיק עד " + MAX_WAITING + " סלים בהמתנה. מחזירים אחד מהם לפני שמניחים עוד.", null, true);
    return;
  }
  WAIT.push({ ts: Date.now(), cart: CART, disc: DISC });
  setCart([], 0);
  drawCart();
}

// The chosen cart comes back; an open cart takes its place in the queue, so none is lost.
function resumeCart(i) {
  var w = WAIT[i];
  if (!w) return;
  WAIT.splice(i, 1);
  if (CART.length) WAIT.push({ ts: Date.now(), cart: CART, disc: DISC });
  setCart(w.cart, w.disc);
  drawCart();
}

function drawWaiting() {
  $("waitBtn").disabled = CART.length === 0;
  $("waits").innerHTML = markup(WAIT.map(function (w, i) {
    var label = "⏸ " + Core.tShow(w.ts) + " · " + money(Core.cartTotal(w.cart, w.disc).total);
    return h("button", { type: "button", class: "chip wchip", "data-w": i, title: "להחזיר את הסל" }, label);
  }));
}

// The hook of drawCart: every change of the cart passes here.
function cartDrawn() {
  drawWaiting();
  keepDraft();
}

function wireWaiting() {
  $("waitBtn").addEventListener("click", parkCart);
  $("waits").addEventListener("click", function (e) {
    var chip = e.target.closest("[data-w]");
    if (chip) resumeCart(Number(chip.getAttribute("data-w")));
  });
}
