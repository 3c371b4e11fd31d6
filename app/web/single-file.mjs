// Makes the page's single-file form: index.html with every file it uses inside it, so that the
// one file runs when opened from a disk (file://), where the browser fetches nothing beside it.
//   - scripts (<script src>) and style sheets (<link rel="stylesheet">) are written inline; a
//     script the page loads async or defer runs at the end of the body instead, once the
//     document it works on is there, as it would have; one of a type the browser does not
//     run (the page runs it itself) keeps its type and place;
//   - url(...) in styles (the font), src and the icon's href become data: URLs;
//   - files the scripts fetch by name (the program's WebAssembly) are kept in a table that
//     fetch() answers from, before the page's own scripts run;
//   - what only a served page uses (the manifest, preloads) is left out;
//   - the licence texts go into a comment at the top of <head>;
//   - the page's Content-Security-Policy is replaced by the single file's own: its inline
//     scripts allowed by their hashes (no other inline script), the files it holds as data:
//     URLs, nothing fetched from elsewhere.
// The page sees pageSingleFile set, so that it neither registers its service worker nor
// says it must be served.
// Usage: node single-file.mjs <page folder> <output file> <text file>...
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { basename, extname, join } from "node:path";

const [folder, output, ...appendix] = process.argv.slice(2);
const types = {
  ".js": "text/javascript", ".mjs": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css", ".ttf": "font/ttf", ".otf": "font/otf", ".woff": "font/woff",
  ".woff2": "font/woff2", ".svg": "image/svg+xml", ".png": "image/png", ".jpg": "image/jpeg",
  ".json": "application/json", ".html": "text/html", ".csv": "text/csv", ".txt": "text/plain",
};
const fail = (message) => {
  console.error(`single-file: ${message}`);
  process.exit(1);
};

// A file of the folder named by a relative reference ("tahoma.ttf", "./a/b.css?v=1"), or null
// for anything else (other sites, data: URLs, fragments).
const local = (reference) => {
  if (/^([a-z][a-z0-9+.-]*:|\/\/|#)/i.test(reference)) return null;
  const path = decodeURIComponent(reference.replace(/[?#].*$/, "")).replace(/^\.\//, "");
  if (!path || path.split("/").includes("..")) return null;
  try {
    return { path, bytes: readFileSync(join(folder, path)) };
  } catch {
    return null;
  }
};
const typeOf = (path) => types[extname(path).toLowerCase()] || "application/octet-stream";
const dataUrl = (file) => `data:${typeOf(file.path)};base64,${file.bytes.toString("base64")}`;

// Text put inside <script> or <style> must not end the element early nor switch the HTML
// parser into a comment: "</script" is written "<\/script" (the same string, regular
// expression or comment to JavaScript); what cannot be rewritten safely stops the build.
const inlineScript = (text, from) => {
  const escaped = text.replace(/<\/(script)/gi, "<\\/$1");
  if (/<!--|<script/i.test(escaped)) fail(`${from} holds "<!--" or "<script", which cannot go inline`);
  return escaped;
};
const inlineStyle = (text, from) => {
  if (/<\/style|<!--/i.test(text)) fail(`${from} holds "</style" or "<!--", which cannot go inline`);
  return withDataUrls(text);
};
const withDataUrls = (css) => css.replace(/url\(\s*(["']?)([^"')]+)\1\s*\)/g, (whole, quote, ref) => {
  const file = local(ref);
  return file ? `url("${dataUrl(file)}")` : whole;
});
const attribute = (tag, name) => {
  const match = tag.match(new RegExp(`\\s${name}\\s*=\\s*("([^"]*)"|'([^']*)'|([^\\s>]+))`, "i"));
  return match ? (match[2] ?? match[3] ?? match[4]) : null;
};

let page = readFileSync(join(folder, "index.html"), "utf8");
// The served page's policy names its files; the single file's is written below.
const policy = /<meta http-equiv="Content-Security-Policy"[^>]*>\n?/i;
if (!policy.test(page)) fail("index.html has no Content-Security-Policy to replace");
page = page.replace(policy, "");
const deferred = [];

page = page.replace(/<link\b[^>]*>/gi, (link) => {
  const rel = (attribute(link, "rel") || "").toLowerCase().split(/\s+/);
  const href = attribute(link, "href");
  if (rel.some((r) => ["manifest", "preload", "prefetch", "modulepreload"].includes(r))) return "";
  const file = href === null ? null : local(href);
  if (!file) return link;
  if (rel.includes("stylesheet")) return `<style>${inlineStyle(file.bytes.toString("utf8"), href)}</style>`;
  return link.replace(href, dataUrl(file));
});

page = page.replace(/(<style\b[^>]*>)([\s\S]*?)(<\/style>)/gi, (whole, open, css, close) =>
  open + withDataUrls(css) + close);
page = page.replace(/(<(?:img|source|video|audio)\b[^>]*\ssrc\s*=\s*)"([^"]*)"/gi, (whole, start, ref) => {
  const file = local(ref);
  return file ? `${start}"${dataUrl(file)}"` : whole;
});
// Scripts last: what they hold is never read as the page's markup.
page = page.replace(/<script\b[^>]*>[\s\S]*?<\/script>/gi, (element) => {
  const open = element.slice(0, element.indexOf(">") + 1);
  const source = attribute(open, "src");
  if (source === null) return element;
  const file = local(source);
  if (!file) fail(`the page's script ${source} is not in ${folder}`);
  const text = inlineScript(file.bytes.toString("utf8"), source);
  // A script of a type the browser does not run (one the page runs itself, later) keeps its
  // type and its place, with its text inline.
  const type = attribute(open, "type");
  if (type !== null && !/^(text\/javascript|application\/javascript|module)?$/i.test(type.trim())) {
    return `<script type="${type}">${text}</script>`;
  }
  const script = `<script>${text}</script>`;
  if (!/\s(async|defer)\b/i.test(open)) return script;
  deferred.push(script);
  return "";
});

if (deferred.length) {
  const end = page.toLowerCase().lastIndexOf("</body>");
  if (end < 0) fail("index.html has no </body> to put its deferred scripts before");
  page = page.slice(0, end) + deferred.join("\n") + "\n" + page.slice(end);
}

// The files the scripts ask for by name: every other file of the folder whose name the
// inline scripts quote.
const scripts = Array.from(page.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/gi), (m) => m[1]).join("\n");
const skip = new Set(["index.html", "service-worker.js", basename(output)]);
const kept = {};
for (const name of readdirSync(folder)) {
  if (skip.has(name)) continue;
  if (!new RegExp(`["'\`](\\./)?${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}["'\`]`).test(scripts)) continue;
  kept[name] = [typeOf(name), readFileSync(join(folder, name)).toString("base64")];
}
const answer = `<script>
var pageSingleFile = true;
// The files this page would fetch from beside it, answered from here.
(function (kept) {
  var network = window.fetch;
  var folder = new URL(".", location.href);
  window.fetch = function (input) {
    var url = new URL(input instanceof Request ? input.url : String(input), location.href);
    var name = url.origin === folder.origin && url.pathname.indexOf(folder.pathname) === 0
      ? decodeURIComponent(url.pathname.slice(folder.pathname.length)) : "";
    if (!Object.prototype.hasOwnProperty.call(kept, name)) return network.apply(this, arguments);
    var text = atob(kept[name][1]), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return Promise.resolve(new Response(bytes, { headers: { "Content-Type": kept[name][0] } }));
  };
})(${JSON.stringify(kept)});
</script>`;

// The licences, whole, where anyone who opens the file to read it finds them.
const texts = appendix.map((path) => {
  const text = readFileSync(path, "utf8");
  if (/--!?>/.test(text)) fail(`${path} holds a comment's end`);
  return `==== ${basename(path)} ====\n\n${text.trimEnd()}\n`;
});
const comment = `<!--
This page is the whole program in one file, to open from a disk or a download.
Its licences follow: the program's (LICENSE.txt), and the notice and licence of the Tahoma
font inside it.

${texts.join("\n")}-->`;

const head = page.match(/<head\b[^>]*>/i);
if (!head) fail("index.html has no <head>");
const at = head.index + head[0].length;
// The charset stays first: the browser looks for it in the first 1024 bytes.
const charset = page.slice(at).match(/^\s*<meta charset="[^"]*">/i);
const after = at + (charset ? charset[0].length : 0);
page = page.slice(0, after) + "\n" + comment + "\n" + answer + page.slice(after);

// Every inline script by the hash of its text: those of a type the page runs itself are run
// as new elements with the same text. Nothing is fetched but the files above (answered by
// fetch() from the page itself) and the blob: of the experiments' worker.
const hashes = Array.from(page.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/gi), (m) =>
  `'sha256-${createHash("sha256").update(m[1], "utf8").digest("base64")}'`);
const singlePolicy = `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; ` +
  `script-src ${[...new Set(hashes)].join(" ")} 'wasm-unsafe-eval'; style-src 'unsafe-inline'; ` +
  "img-src data: blob:; font-src data:; worker-src blob:; connect-src 'none'; " +
  "base-uri 'none'; form-action 'none'\">";
page = page.slice(0, after) + "\n" + singlePolicy + page.slice(after);
writeFileSync(output, page);
