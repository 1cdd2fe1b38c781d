// The benchmark reports made the way a JavaScript user would: read the rows, fill a Handlebars
// template, write the text. Output must equal Tagsift's byte for byte (the page script compares).
//
//   node render.js items|rtf ITEMS.csv OUTPUT
//   node render.js master ORDERS.csv LINES.csv OUTPUT
'use strict';
const fs = require('fs');
const path = require('path');
const Handlebars = require('handlebars');

function readCsv(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const names = lines[0].split(',').map((h) => h.split(':'));
  const rows = [];
  for (let i = 1; i < lines.length; i++) {
    if (lines[i] === '') continue;
    const cells = lines[i].split(',');
    const row = {};
    names.forEach(([name, type], k) => {
      const v = cells[k];
      row[name] = type === 'integer' || type === 'float' ? Number(v) : type === 'boolean' ? v === 'true' : v;
    });
    rows.push(row);
  }
  return rows;
}

const totals = {};
Handlebars.registerHelper('money', (x) => x.toFixed(2));
Handlebars.registerHelper('mul', (a, b) => a * b);
Handlebars.registerHelper('gt', (a, b) => a > b);
Handlebars.registerHelper('pad', (width, x) => String(x).padStart(width));
// A running total: adds the value and answers the sum so far.
Handlebars.registerHelper('run', (name, x) => (totals[name] = (totals[name] || 0) + x));
Handlebars.registerHelper('add', (name, x) => {
  totals[name] = (totals[name] || 0) + x;
  return '';
});
Handlebars.registerHelper('total', (name) => totals[name] || 0);
Handlebars.registerHelper('reset', (name) => {
  totals[name] = 0;
  return '';
});

function template(name) {
  const text = fs.readFileSync(path.join(__dirname, name), 'utf8');
  return Handlebars.compile(text, { noEscape: true });
}

const [kind, ...args] = process.argv.slice(2);
let out;
if (kind === 'items' || kind === 'rtf') {
  out = template(kind === 'items' ? 'items.hbs' : 'items_rtf.hbs')({ rows: readCsv(args[0]) });
  fs.writeFileSync(args[1], out, 'latin1');
} else if (kind === 'master') {
  const orders = readCsv(args[0]);
  const byOrder = new Map(orders.map((o) => [o.id, Object.assign(o, { lines: [] })]));
  for (const line of readCsv(args[1])) byOrder.get(line.order_id).lines.push(line);
  out = template('master.hbs')({ orders });
  fs.writeFileSync(args[2], out, 'latin1');
} else {
  console.error('usage: render.js items|rtf|master FILES... OUTPUT');
  process.exit(2);
}
