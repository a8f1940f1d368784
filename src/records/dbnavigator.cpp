/*
 * Builds a bare widget that a given parent owns and deletes.
 */
#include "dbnavigator.h"

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetDataSource(TDataSource* /*source*/) {}
