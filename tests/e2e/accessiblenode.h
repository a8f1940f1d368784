#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One node of a program's accessible tree as AT-SPI reports it.
struct AccessibleNode {
  QString role;
  QString name;
  QString description;
  std::optional<QRect> extents;  // on the screen
  QStringList states;
  std::optional<int> selectedRows;  // of a table or list
  std::vector<AccessibleNode> children;

  [[nodiscard]] static AccessibleNode FromJson(const QJsonObject& object);

  [[nodiscard]] bool Has(const QString& state) const { return states.contains(state); }

  // Depth first, this node included.
  [[nodiscard]] const AccessibleNode* Find(const auto& matches) const {
    if (matches(*this)) return this;
    for (const AccessibleNode& child : children) {
      if (const AccessibleNode* found = child.Find(matches)) return found;
    }
    return nullptr;
  }
  [[nodiscard]] const AccessibleNode* FindNamed(const QString& accessibleName) const {
    return Find([&](const AccessibleNode& node) { return node.name == accessibleName; });
  }
  // The innermost focused node (a focused container may hold the focused control).
  [[nodiscard]] const AccessibleNode* FindFocused() const {
    for (const AccessibleNode& child : children) {
      if (const AccessibleNode* found = child.FindFocused()) return found;
    }
    return Has(QStringLiteral("focused")) ? this : nullptr;
  }
};
