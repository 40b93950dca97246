// Markup that escapes by default, for the register page and the printed report alike. h() makes an
// element; any child that is not markup made here (a name, a note, a number) is text and is
// escaped on its way in, as every attribute value is, so no caller writes an escape of its own and
// none can forget one. The build joins this file after web/core.js; under Node, loading it gives
// Core with these members.
var Core = (function (Core) {
  "use strict";

  const { esc } = Core;

  // Markup that h() or markup() built: only it goes into other markup as it stands. Its text is
  // `html`, and it reads as that text where a string is wanted (an element's innerHTML).
  class Markup {
    constructor(html) {
      this.html = html;
      Object.freeze(this);
    }

    toString() {
      return this.html;
    }
  }

  // Elements that have no content and no end tag.
  const EMPTY = new Set(["br", "col", "hr", "img", "input", "wbr"]);

  // A child's markup: markup as it stands, a list child by child, nothing for an absent one
  // (null, undefined, false), and anything else as escaped text.
  function inner(c) {
    if (c instanceof Markup) return c.html;
    if (Array.isArray(c)) {
      let s = "";
      for (const x of c) s += inner(x);
      return s;
    }
    if (c === null || c === undefined || c === false) return "";
    return esc(c);
  }

  // An element from its tag, its attributes and its children. An attribute that is false, null or
  // undefined is left out, one that is true stands alone, any other is written with its value.
  function h(tag, attrs, ...children) {
    let s = "<" + tag;
    for (const k in attrs) {
      const v = attrs[k];
      if (v === false || v === null || v === undefined) continue;
      s += " " + k + (v === true ? "" : '="' + esc(v) + '"');
    }
    if (EMPTY.has(tag)) return new Markup(s + ">");
    return new Markup(s + ">" + inner(children) + "</" + tag + ">");
  }

  // Children side by side, with no element around them.
  const markup = (...children) => new Markup(inner(children));

  return Object.freeze(Object.assign({}, Core, { h, markup }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
