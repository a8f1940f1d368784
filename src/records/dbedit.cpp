/*
 * Builds a line edit that a given parent owns and deletes.
 */
#include "dbedit.h"

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource* /*source*/) {}

void TDBEdit::SetDataField(const QString& /*fieldName*/) {}
