// The register page's state and the small helpers every pane uses. The state is declared here
// and changed through the few functions below it; the panes read it and draw. The document's
// own changes (a sale, a void, a product edited) follow Core's rules on D. The files of
// web/register/ are joined, in the order the build lists them, into the page's one script, which
// the join makes strict as a whole.

var $ = Base.$;
var h = Core.h;
var markup = Core.markup;
var money = Core.money;

// ---- The state ----

var D = Core.blank();   // the data document, as a save sends it
var CART = [];          // the open cart's lines: { p, name, price, qty }
var DISC = 0;           // the open cart's discount in shekels
var WAIT = [];          // parked carts, oldest first: { ts, cart, disc }
var SOLD = null;        // the last sale's confirmation: { text, change, id }, the change to hand back
var CAT = "";           // the category chip that is on, "" for all
var PAD = { v: "", run: null, pct: false }; // the keypad: what was typed, what takes it, whether % may be
var CODE = "";          // a code typed or scanned on the sales screen, so far
var SPLIT = false;      // the cash dialog takes only part of the total in cash, the rest otherwise
var BACK = null;        // the return dialog: { sale, picks }, how many of each line come back
var RF = Core.today();  // the reports' range: its first day
var RT = RF;            // and its last
// The window (working_window.js): whether it works the register, and where its handover stands.
var WORKING = false; // this window holds the register, and only then saves it
var workStarted = false; // this page has loaded the register: it must reload to work again
var letGo = null;        // lets go of the held lock
var handingOver = false; // saving what this window has before it lets go
var asked = false;       // this window asked the working one to let go
var answered = false;    // and the working window said that it does
var queued = null;       // aborts this window's place in line for the lock

// A document that the page works on from now: the stored one, a restored or a wiped one, the sample.
function setDocument(d) { D = d; }

// The open cart and its discount; an empty cart carries none.
function setCart(lines, disc) {
  CART = lines;
  DISC = lines.length ? disc : 0;
}

function setDiscount(v) { DISC = CART.length ? v : 0; }
function setWaiting(list) { WAIT = list; }
function setSold(s) { SOLD = s; }
function setCategory(c) { CAT = c; }
function setPad(p) { PAD = p; }
function setCode(text) { CODE = text; }
function setSplit(on) { SPLIT = on; }
function setReturn(r) { BACK = r; }
function setRange(from, to) {
  RF = from;
  RT = to;
}

// What a cart and a sale can hold: a sale keeps at most this many lines and this quantity of each,
// so a cart beyond them would be stored as a sale that no longer matches what was paid.
var MAX_LINES = 300;
var MAX_QTY = 9999;
var MAX_PRODUCTS = 400;
var MAX_GIVEN = 100000000;

function methodOf(key) { return Core.METHODS[key] || Core.METHODS.cash; }

