// The privacy view: the deletions people asked for, each with its report,
// and for an admin the order of a new one. Uses page.js's helpers.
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

function reportCell(order) {
  const cell = element('td');
  const link = element('a', 'Baixar');
  link.href = '/api/deletions/' + encodeURIComponent(order.id) + '/report';
  link.append(unseen(' o relatório do pedido ' + order.id));
  cell.append(link);
  return cell;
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

// Orders the deletion: its dates are the viewer's days, "Até" taking its
// whole day, as the filters'.
async function orderDeletion(event) {
  event.preventDefault();
  const form = event.target;
  const status = document.getElementById('privacyStatus');
  const fields = filterQuery(form);
  tell(status, 'Apagando…');
  let answer;
  try {
    answer = await fetch('/api/deletions', { method: 'POST', body: fields });
  } catch {
    tell(status, 'O arquivo não respondeu. Tente de novo.', true);
    return;
  }
  const result = await answer.json().catch(() => ({ error: 'resposta ilegível' }));
  if (!answer.ok) {
    tell(status, 'Erro: ' + result.error, true);
    return;
  }
  form.reset();
  await listDeletions();
  tell(status, 'Pedido ' + result.id + ': ' + result.calls + ' chamadas apagadas no arquivo' +
    (result.held > 0 ? ', ' + result.held + ' mantidas por retenção legal' : '') +
    '; os locais apagam as suas cópias no próximo contato.');
}

showTitles(document.getElementById('deletions'), deletionColumns);
document.getElementById('deletionForm').addEventListener('submit', orderDeletion);
document.getElementById('showPrivacy').addEventListener('click', async () => {
  showView('privacy');
  await listDeletions();
  document.getElementById('privacyResults').focus();
});
