// Years of sales: old months leave the live document for a file each in the archive folder, and
// the reports read them back when their range needs them, together with other registers' files
// that the seller opens beside this one. Core decides what moves and how documents combine
// (web/core_archive.js); this moves the files and tells the seller.

var ARCHIVED = [];            // the months that have a file in the archive folder, oldest first
var ARCHIVE_DOCS = new Map(); // month → its document, read when a report first needs it
var OTHERS = [];              // other registers opened in the reports pane: { name, doc }
var archiveRun = null;        // the run under way, a promise
var archiveFailed = 0;        // when the last run failed: the next waits a while
var ARCHIVE_RETRY = 10 * 60000;
var sizeSeen = { sales: null, n: 0, bytes: 0 }; // the size of D's sales when last looked at

function listArchive() {
  return Base.api("/api/archives").then(function (list) {
    ARCHIVED = Array.isArray(list) ? list.map(function (e) { return e.month; }) : [];
  });
}

function openArchiveFolder() {
  Base.api("/api/archivefolder", {}).catch(function () {});
}

// A month's file as it stands, or null when there is none yet.
function readMonth(month) {
  return Base.api("/api/archiveread", { month: month }).then(null, function (e) {
    if (e.message === "לא נמצא") return null;
    throw e;
  });
}

// The body of a month's write, byte for byte JSON.stringify({ month, data: doc }), made in slices:
// the months of a year each encode for some 50 ms, which at once would hold up the seller.
function archiveBody(month, doc) {
  return encodeInSlices(Core.saveBlocks(blobOf, blobOfParts), function () { return doc; }).then(function (parts) {
    return new Blob(['{"month":' + JSON.stringify(month) + ',"data":'].concat(parts, "}"), { type: "application/json" });
  });
}

// Moves the old months of `d` into the archive, one file a month, each written whole and synced
// before its sales leave `d`: a run cut off anywhere leaves a sale in both places, never in
// neither, and the next run merges it into its file again. Gives what moved ({ months, n }), or
// null when nothing had to.
function archiveOld(d) {
  // Each pass over a year of sales is a task of its own, in an idle moment.
  return nextSlice(function () { return Core.monthsToMove(d.sales, Core.today()); }).then(function (months) {
    if (months.length === 0) return null;
    return nextSlice(function () { return Core.salesByMonth(d.sales, months); }).then(function (byMonth) {
      return moveMonths(d, months, byMonth);
    });
  });
}

// The months' files written one after the other, then their sales dropped from `d`.
function moveMonths(d, months, byMonth) {
  var moved = new Set();
  var done = [];
  var n = 0;
  var chain = Promise.resolve();
  months.forEach(function (month) {
    var sales = byMonth.get(month);
    chain = chain.then(function () { return readMonth(month); }).then(function (stored) {
      return archiveBody(month, Core.archiveDoc(d, stored, sales));
    }).then(function (body) {
      return Base.send("/api/archivewrite", postInit(body, body.size, false)).then(function () {
        sales.forEach(function (s) { moved.add(s.id); });
        ARCHIVE_DOCS.delete(month);
        if (ARCHIVED.indexOf(month) < 0) ARCHIVED.push(month);
        done.push(month);
        n += sales.length;
      });
    });
  });
  function drop() {
    ARCHIVED.sort();
    // By id, not by month: a sale that reached `d` meanwhile was not written.
    if (moved.size) d.sales = d.sales.filter(function (s) { return !moved.has(s.id); });
  }
  return chain.then(function () {
    drop();
    return { months: done, n: n };
  }, function (e) {
    drop();
    throw e;
  });
}

// Told once a run is over: what moved and where, with the folder.
function archivedMessage(r) {
  Base.toast("העברנו לארכיון " + Core.movedText(r.months, r.n) + ". הן שמורות בתיקייה \"מסמכים\\" + "__TITLE__" +
    "\\ארכיון\", והדוחות ממשיכים לכלול אותן.", [{ label: "📁 לתיקייה", run: openArchiveFolder }]);
}

function archiveTrouble(e) {
  archiveFailed = Date.now();
  Base.toast("לא הצלחנו להעביר מכירות ישנות לארכיון: " + e.message + " המכירות נשארו בקופה.", null, true);
}

// The page's document saved after a run. The sales that stay have moved within it, so its blocks
// are encoded ahead again first.
function saveAfterRun(d) {
  if (d !== D) return;
  encodeAhead();
  save(true);
}

// One run at a time over the page's document; `then` gets what moved. The document is saved at
// once when anything left it.
function runArchive(d, cover) {
  if (archiveRun) return archiveRun;
  if (cover) Base.busy("מעבירים מכירות ישנות לארכיון...");
  archiveRun = archiveOld(d).then(function (r) {
    if (r && r.n) saveAfterRun(d);
    return r;
  }, function (e) {
    saveAfterRun(d);
    throw e;
  }).then(function (r) {
    archiveRun = null;
    if (cover) Base.busy("");
    if (r && r.n) archivedMessage(r);
    return r;
  }, function (e) {
    archiveRun = null;
    if (cover) Base.busy("");
    archiveTrouble(e);
    return null;
  });
  return archiveRun;
}

// True when the document is past a mark. Sales are appended, so only the new ones are weighed.
function overLimits(d) {
  var list = d.sales;
  if (sizeSeen.sales !== list || list.length < sizeSeen.n) sizeSeen = { sales: list, n: 0, bytes: 0 };
  for (var i = sizeSeen.n; i < list.length; i++) sizeSeen.bytes += Core.saleBytes(list[i]);
  sizeSeen.n = list.length;
  return list.length > Core.ARCHIVE_LIMITS.sales || sizeSeen.bytes > Core.ARCHIVE_LIMITS.bytes;
}

// After each save: old months move once the document has grown past a mark, while the seller
// goes on selling.
function archiveWhenFull() {
  if (archiveRun || Date.now() - archiveFailed < ARCHIVE_RETRY || !overLimits(D)) return;
  runArchive(D, false);
}

// At start: the archive's months are listed, and a document that arrived past a mark (written
// by an older version, or restored) is archived before the seller works on it. Gives the run, or
// null when none was needed.
function openArchive() {
  var listed = listArchive().catch(function () {});
  if (!overLimits(D)) return null;
  return listed.then(function () { return runArchive(D, true); });
}

// A restored document too large to keep whole is archived first, then becomes the page's.
function archiveThen(d, then) {
  if (!overLimits(d)) return then(d);
  Promise.resolve(archiveRun).then(function () { return runArchive(d, true); }).then(function () { then(d); });
}

// ---- Reports over the archive and other registers ----

// Calls `then` with what a report of the range reads: { doc, lines }, where `lines` has a line
// per register when other registers are open, else null. Archived months not read yet are read
// first, under the busy cover when that takes a while.
function withReportData(from, to, then) {
  var months = Core.monthsOfRange(ARCHIVED, from, to);
  var missing = months.filter(function (m) { return !ARCHIVE_DOCS.has(m); });
  function ready() {
    var own = Core.withArchive(D, months.map(function (m) { return ARCHIVE_DOCS.get(m); }), from, to);
    if (OTHERS.length === 0) return then({ doc: own, lines: null });
    var mine = { name: D.settings.name || "הקופה הזאת", doc: own };
    then(Core.combined([mine].concat(OTHERS), from, to));
  }
  if (missing.length === 0) return ready();
  var cover = setTimeout(function () { Base.busy("קוראים מהארכיון..."); }, 300);
  Promise.all(missing.map(function (m) {
    return readMonth(m).then(function (x) { ARCHIVE_DOCS.set(m, Core.normalizeAll(x)); });
  })).then(function () {
    clearTimeout(cover);
    Base.busy("");
    ready();
  }, function (e) {
    clearTimeout(cover);
    Base.busy("");
    Base.toast("לא הצלחנו לקרוא מהארכיון: " + e.message, null, true);
  });
}

// Whether a report of the range needs no month read from the archive first.
function reportDataAtHand(from, to) {
  return Core.monthsOfRange(ARCHIVED, from, to).every(function (m) { return ARCHIVE_DOCS.has(m); });
}

// The line per register under the cards, with a button that closes each other register.
function drawRegisters(lines) {
  var box = $("rRegs");
  box.hidden = !lines;
  if (!lines) return;
  box.innerHTML = h("table", {}, h("tbody", {}, lines.map(function (l, i) {
    var close = i === 0 ? null : h("button", { class: "ib", type: "button", "data-other": i - 1, title: "להוריד מהדוח",
      "aria-label": "להוריד מהדוח" }, "✕");
    return h("tr", {}, h("td", {}, l.name), h("td", { class: "n" }, l.n + " מכירות"),
      h("td", { class: "n" }, money(l.total)), h("td", {}, close));
  })));
}

function openOthers(files) {
  Promise.all(Array.prototype.map.call(files, function (f) {
    return f.text().then(function (text) {
      try {
        return { name: f.name.replace(/\.[^.]*$/, ""), value: JSON.parse(text) };
      } catch (e) {
        return null;
      }
    });
  })).then(function (read) {
    var good = read.filter(function (x) { return x !== null; });
    if (good.length < read.length) Base.toast("קובץ אחד או יותר לא נראה כמו קובץ גיבוי.", null, true);
    if (good.length === 0) return;
    // A file of a register already open joins its register.
    var all = OTHERS.map(function (r) { return { name: r.name, value: r.doc }; }).concat(good);
    OTHERS = Core.registersOf(all);
    drawReports();
  }, function () {});
}

function wireArchive() {
  $("rAdd").addEventListener("click", function () {
    $("rFiles").value = "";
    $("rFiles").click();
  });
  $("rFiles").addEventListener("change", function () {
    if ($("rFiles").files.length) openOthers($("rFiles").files);
  });
  $("rRegs").addEventListener("click", function (e) {
    var b = e.target.closest("[data-other]");
    if (!b) return;
    OTHERS.splice(Number(b.getAttribute("data-other")), 1);
    drawReports();
  });
}
