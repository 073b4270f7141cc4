#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# docs/examples/alerts.yml as Prometheus' own tool reads it: the rules
# check, and their tests (alerts_test.yml) pass.
set -euo pipefail
root="$1"
promtool check rules "$root/docs/examples/alerts.yml"
cd "$root/tests/docs"
promtool test rules alerts_test.yml
