// The privacy view: the deletions people asked for, each with its report,
// and the legal holds, with who set and released each; for an admin the
// order of a new deletion, a new hold and a hold's release. Uses page.js's
// helpers.
'use strict';

const deletionColumns = [
  { title: 'Pedido', text: order => String(order.id) },
  { title: 'Número', text: order => order.number },
  { title: 'Quando', text: order => localTime(order.ordered_at), wraps: true },
  { title: 'Por', text: order => order.ordered_by },
  { title: 'Motivo', text: order => order.reason, wraps: true },
  { title: 'Chamadas', text: order => String(order.calls) },
  { title: 'Locais', text: order => order.sites_confirmed + ' de ' + order.sites + ' confirmaram' },
  { title: 'Relatório', cell: reportCell },
];

// The calls a hold keeps, by when they were seized: "todo o período",
// "desde …", "até …" or "de … até …".
function periodText(hold) {
  if (hold.from === null && hold.to === null)
    return 'todo o período';
  if (hold.to === null)
    return 'desde ' + localTime(hold.from);
  if (hold.from === null)
    return 'até ' + localTime(hold.to);
  return 'de ' + localTime(hold.from) + ' até ' + localTime(hold.to);
}

function releaseText(hold) {
  if (hold.released_at === null)
    return 'em vigor';
  return 'liberada por ' + hold.released_by + ' em ' + localTime(hold.released_at) + ': ' +
    hold.release_reason;
}

const holdColumns = [
  { title: 'Retenção', text: hold => String(hold.id) },
  { title: 'Número', text: hold => hold.number },
  { title: 'Local', text: hold => hold.site === null ? 'todos' : hold.site },
  { title: 'Período', text: periodText, wraps: true },
  { title: 'Motivo', text: hold => hold.reason, wraps: true },
  { title: 'Definida', text: hold => 'por ' + hold.set_by + ' em ' + localTime(hold.set_at),
    wraps: true },
  { title: 'Situação', text: releaseText, wraps: true },
];
// An admin also releases a hold that holds.
const releaseColumn = { title: 'Liberar', cell: releaseCell, wraps: true };

function reportCell(order) {
  const cell = element('td');
  const link = element('a', 'Baixar');
  link.href = '/api/deletions/' + encodeURIComponent(order.id) + '/report';
  link.append(unseen(' o relatório do pedido ' + order.id));
  cell.append(link);
  return cell;
}

// A hold that holds: its release's reason and button, named by the hold.
function releaseCell(hold) {
  const cell = element('td');
  if (hold.released_at !== null) {
    cell.textContent = '—';
    return cell;
  }
  const form = element('form');
  form.className = 'release';
  form.setAttribute('aria-label', 'Liberar a retenção ' + hold.id);
  const label = element('label', 'Motivo ');
  const reason = element('input');
  reason.name = 'reason';
  reason.required = true;
  label.append(reason);
  const button = element('button', 'Liberar');
  button.append(unseen(' a retenção ' + hold.id));
  form.append(label, ' ', button);
  form.addEventListener('submit', event => releaseHold(event, hold.id));
  cell.append(form);
  return cell;
}

function shownHoldColumns() {
  return signedInRole === 'admin' ? [...holdColumns, releaseColumn] : holdColumns;
}

// Sends a form's fields to the archive, as ask() says.
function post(address, fields, status) {
  return ask(address, status, { method: 'POST', body: fields });
}

async function listDeletions() {
  const status = document.getElementById('privacyStatus');
  tell(status, 'Buscando…');
  const result = await ask('/api/deletions', status);
  if (!result)
    return;
  const body = document.querySelector('#deletions tbody');
  body.replaceChildren(...result.deletions.map(order => tableRow(deletionColumns, order)));
  tell(status, result.deletions.length === 0 ? 'Nenhum pedido de apagamento.'
    : result.deletions.length === 1 ? '1 pedido de apagamento.'
      : result.deletions.length + ' pedidos de apagamento.');
}

async function listHolds() {
  const status = document.getElementById('holdStatus');
  tell(status, 'Buscando…');
  const result = await ask('/api/holds', status);
  if (!result)
    return;
  const shown = shownHoldColumns();
  showTitles(document.getElementById('holds'), shown);
  const body = document.querySelector('#holds tbody');
  body.replaceChildren(...result.holds.map(hold => tableRow(shown, hold)));
  const holding = result.holds.filter(hold => hold.released_at === null).length;
  tell(status, result.holds.length === 0 ? 'Nenhuma retenção legal.'
    : (result.holds.length === 1 ? '1 retenção legal' : result.holds.length + ' retenções legais') +
      ', ' + holding + ' em vigor.');
}

// Orders the deletion: its dates are the viewer's days, "Até" taking its
// whole day, as the filters'.
async function orderDeletion(event) {
  event.preventDefault();
  const form = event.target;
  const status = document.getElementById('privacyStatus');
  tell(status, 'Apagando…');
  const result = await post('/api/deletions', filterQuery(form), status);
  if (!result)
    return;
  form.reset();
  await listDeletions();
  tell(status, 'Pedido ' + result.id + ': ' + result.calls + ' chamadas apagadas no arquivo' +
    (result.held > 0 ? ', ' + result.held + ' mantidas por retenção legal' : '') +
    '; os locais apagam as suas cópias no próximo contato.');
}

// Sets the hold: its dates are the viewer's days, as a deletion's.
async function setHold(event) {
  event.preventDefault();
  const form = event.target;
  const status = document.getElementById('holdStatus');
  tell(status, 'Retendo…');
  const result = await post('/api/holds', filterQuery(form), status);
  if (!result)
    return;
  form.reset();
  await listHolds();
  tell(status, 'Retenção ' + result.id + ' em vigor: as chamadas do número ficam fora da ' +
    'retenção por local e dos apagamentos até que seja liberada.');
}

// Releases the hold; the focus goes to the list, where its row now says so.
async function releaseHold(event, id) {
  event.preventDefault();
  const status = document.getElementById('holdStatus');
  tell(status, 'Liberando…');
  const fields = new URLSearchParams(new FormData(event.target));
  const result = await post('/api/holds/' + encodeURIComponent(id) + '/release', fields, status);
  if (!result)
    return;
  await listHolds();
  tell(status, 'Retenção ' + id + ' liberada.');
  document.getElementById('holdResults').focus();
}

showTitles(document.getElementById('deletions'), deletionColumns);
document.getElementById('deletionForm').addEventListener('submit', orderDeletion);
document.getElementById('holdForm').addEventListener('submit', setHold);
document.getElementById('showPrivacy').addEventListener('click', async () => {
  showView('privacy');
  await Promise.all([listDeletions(), listHolds()]);
  document.getElementById('privacyResults').focus();
});
