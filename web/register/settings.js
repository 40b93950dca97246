// The settings pane, the backup dialog and the choice offered at the very first start.

function drawSettings() {
  var s = D.settings;
  $("sName").value = s.name;
  $("sFloat").value = s.float === 0 ? "" : String(s.float);
  $("sStock").checked = s.stock;
  $("sSound").checked = s.sound;
  drawReceiptSettings();
}

function wireSettings() {
  $("sName").addEventListener("input", function () {
    D.settings.name = Core.clean($("sName").value, 80);
    save();
  });
  $("sFloat").addEventListener("input", function () {
    D.settings.float = Core.r2(Math.max(0, fieldNumber($("sFloat"))));
    save();
  });
  $("sStock").addEventListener("change", function () {
    D.settings.stock = $("sStock").checked;
    save();
  });
  $("sSound").addEventListener("change", function () {
    D.settings.sound = $("sSound").checked;
    save();
  });
}

// ---- Backups ----

function saveBackupFile() {
  Base.api("/api/backupfile", { name: "גיבוי קופה", data: D }).then(
    function () { savedInFolder("קובץ הגיבוי"); },
    function (e) { Base.toast(e.message, null, true); }
  );
}

// A document that replaces the page's: restored, wiped or the sample. It reaches the disk at once.
function replaceDocument(d) {
  setDocument(d);
  forgetUnsaved();
  save(true);
  draw();
}

function restoreFrom(file) {
  file.text().then(function (text) {
    var value;
    try {
      value = JSON.parse(text);
    } catch (e) {
      Base.toast("הקובץ לא נראה כמו קובץ גיבוי.", null, true);
      return;
    }
    var d = Core.normalizeAll(value);
    Base.ask("לחזור לגיבוי?", "יש בו " + d.products.length + " מוצרים ו-" + d.sales.length +
      " מכירות. מה שיש עכשיו יוחלף.", "📥 שחזור", function () {
      Base.close("bkDlg");
      keepReceiptNumbers(d);
      archiveThen(d, replaceDocument);
    });
  }, function () {});
}

function askWipe() {
  Base.ask("למחוק את כל המכירות?", "המוצרים נשארים. כל המכירות והדוחות יימחקו. כדאי לשמור קודם קובץ גיבוי.",
    "🧹 מחיקה", function () {
      Base.close("bkDlg");
      D.sales = [];
      replaceDocument(D);
    });
}

function wireBackups() {
  $("bkBtn").addEventListener("click", function () { Base.open("bkDlg"); });
  $("bkSave").addEventListener("click", saveBackupFile);
  $("bkOpen").addEventListener("click", function () {
    $("bkFile").value = "";
    $("bkFile").click();
  });
  $("bkFile").addEventListener("change", function () {
    var file = $("bkFile").files[0];
    if (file) restoreFrom(file);
  });
  $("bkWipe").addEventListener("click", askWipe);
}

// ---- The first start ----

// Offered once the terms are accepted, and only on an empty register: a first start that meets
// products or sales (the preferences were lost, the data stayed) goes on with them unasked.
function firstRunDone() {
  if (D.products.length || D.sales.length) return;
  Base.ask("להתחיל עם דוגמה?", "אפשר לראות את הקופה עם מוצרים ומכירות לדוגמה, ולמחוק אחר כך. או להתחיל ריק ולהוסיף מוצרים.",
    "🧪 עם דוגמה", function () {
      if (D.products.length || D.sales.length) return;
      replaceDocument(Core.sample());
    }, { label: "📦 להוסיף מוצרים", run: function () { tab("pr"); } }, true);
}
