// The document's saving: its body made of blocks encoded ahead, one whole-state call at a time,
// and the save after each change.

// A save sends the whole document, made of blocks of sales already encoded as Blobs, so that a
// save encodes only the blocks whose sales changed (Core.saveBlocks). An archive file's body is
// made the same way (archive.js).
function blobOf(text) { return new Blob([text]); }
function blobOfParts(parts) { return new Blob(parts); }
var SAVE_PARTS = Core.saveBlocks(blobOf, blobOfParts);
var saveT = 0; // the pending save

// Work of a large document done in slices of about ENCODE_SLICE ms, in the page's idle moments (or
// after ENCODE_WAIT ms without one), so that the seller's clicks find the window free. `step` does
// one piece and gives true when none is left; the promise is kept once that is so.
var ENCODE_SLICE = 20;
var ENCODE_WAIT = 100;

function inSlices(step) {
  return new Promise(function (resolve) {
    function slice() {
      var begun = performance.now();
      while (!step()) {
        if (performance.now() - begun >= ENCODE_SLICE) return window.requestIdleCallback(slice, { timeout: ENCODE_WAIT });
      }
      return resolve();
    }
    window.requestIdleCallback(slice, { timeout: ENCODE_WAIT });
  });
}

// `run` alone in a slice of its own; the promise gives what it gave.
function nextSlice(run) {
  var out;
  return inSlices(function () {
    out = run();
    return true;
  }).then(function () { return out; });
}

// The blocks of a document's sales encoded in slices, then its parts (the blocks' groups) joined.
// `doc` gives the document at each slice: the page's may be replaced meanwhile.
function encodeInSlices(blocks, doc) {
  var k = 0;
  return inSlices(function () {
    if (k >= blocks.count(doc())) return true;
    blocks.block(doc(), k++);
    return false;
  }).then(function () { return blocks.parts(doc()); });
}

// After a load, and after old months left the document, the blocks are encoded ahead, so that no
// save, the first one included, has more to encode than the blocks that changed; a save waits for
// them (sendSave). A block that changes meanwhile is encoded again by the save that finds it so.
// At a load that moves old months out first, the encoding waits for that (`after`): the months
// that leave would be encoded for nothing. A save asked meanwhile starts it at once.
var encodingAhead = false;
var aheadStarted = false;
var aheadAgain = false; // the document's sales moved while encoding: start over

function encodeAhead(after) {
  if (encodingAhead) {
    if (aheadStarted) aheadAgain = true;
    return;
  }
  encodingAhead = true;
  aheadStarted = false;
  aheadAgain = false;
  Promise.resolve(after).then(startEncoding);
}

function startEncoding() {
  if (!encodingAhead || aheadStarted) return;
  aheadStarted = true;
  encodeInSlices(SAVE_PARTS, function () { return D; }).then(function () {
    encodingAhead = false;
    if (aheadAgain) encodeAhead();
  });
}

// The document as the body of a save: a Blob of the JSON text of D.
function documentBody() {
  return new Blob(SAVE_PARTS.parts(D), { type: "application/json" });
}

// keepalive lets a call outlive its window, but only for a body of at most 64 KiB.
var KEEPALIVE_MAX = 65536;

// The call of a whole-state save; a window that is closing sends it with keepalive when its
// `bytes` allow.
function postInit(body, bytes, closing) {
  var init = { method: "POST", headers: { "X-Token": TOKEN, "Content-Type": "application/json" }, body: body };
  if (closing && bytes <= KEEPALIVE_MAX) init.keepalive = true;
  return init;
}

// Calls that each store a whole state ("/api/data", "/api/draft") go one at a time: two in flight
// could reach the disk in the other order and put back an older state. A change made meanwhile
// goes in one more call once the first is answered; a window that is closing sends at once.
// `start` makes one call and gives its promise, which never fails, or null when there is nothing
// to send. `idle()` gives a promise of the moment when nothing is in flight or waiting.
function oneAtATime(start) {
  var inFlight = null;
  var waiters = [];
  function settled() {
    if (inFlight || calls.again) return;
    var done = waiters;
    waiters = [];
    done.forEach(function (resolve) { resolve(); });
  }
  var calls = {
    again: false,
    send: function (closing) {
      if (inFlight && !closing) {
        calls.again = true;
        return;
      }
      calls.again = false;
      var call = start(closing);
      if (!call) return settled();
      inFlight = call;
      call.then(function () {
        if (inFlight !== call) return;
        inFlight = null;
        if (calls.again) calls.send(false);
        settled();
      });
    },
    idle: function () {
      return new Promise(function (resolve) {
        waiters.push(resolve);
        settled();
      });
    },
  };
  return calls;
}

// Only the window that works the register saves it (working_window.js).
var saves = oneAtATime(function (closing) {
  return whileWorking(closing, function () { return sendDocument(closing); });
});

function sendDocument(closing) {
  var body = documentBody();
  var upTo = changeMark;
  var large = tooLarge(body);
  if (large) {
    saveFailed(large);
    // Moving old months out is what makes the document fit again; its run saves when it is done.
    archiveWhenFull();
    return null;
  }
  return Base.send("/api/data", postInit(body, body.size, closing)).then(function () {
    savedUpTo(upTo);
    archiveWhenFull();
  }, saveFailed);
}

function sendSave(closing) {
  clearTimeout(saveT);
  if (encodingAhead && !closing) {
    startEncoding();
    saveT = setTimeout(function () { sendSave(false); }, ENCODE_SLICE);
    return;
  }
  saveT = 0;
  clearTimeout(retryT);
  retryT = 0;
  saves.send(closing);
}

// `now` sends in the next task rather than this one: the change is drawn first, and a window
// closed in between still sends it from its page-hide.
function save(now) {
  markChange();
  clearTimeout(saveT);
  saveT = setTimeout(function () { sendSave(false); }, now ? 0 : 300);
}

// A window that goes away takes its timers with it: what is waiting is sent now, and a save that
// failed is tried once more. So is a change that no answered save holds yet: its save may still be
// asking the lock manager whether this window works the register, an answer the page will not
// live to hear. One that was sent already goes again, holding the same or more.
window.addEventListener("pagehide", function () {
  if (saveT || saves.again || retryT || unsaved()) sendSave(true);
});

