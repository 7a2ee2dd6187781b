#pragma once

#include <QString>
#include <QVariant>

// Writing a value into a QVariant that held the same column of the previous record, reusing its
// storage: a dataset reads record after record into the same values, so most values then cost
// no allocation.

// Text of `n` characters into `slot`; `fill` writes them. The string is reused when nobody else
// shares it (resize detaches a shared one).
template <class Fill> void setSlotText(QVariant& slot, qsizetype n, Fill fill)
{
    if (slot.metaType().id() != QMetaType::QString) {
        QString text(n, Qt::Uninitialized);
        fill(reinterpret_cast<char16_t*>(text.data()));
        slot = QVariant(std::move(text));
        return;
    }
    auto* text = static_cast<QString*>(slot.data());
    text->resize(n);
    fill(reinterpret_cast<char16_t*>(text->data()));
}

// A value into `slot`, written in place when it holds the same type (data() also clears a typed
// null's mark, which setValue() would keep).
template <class T> void setSlotValue(QVariant& slot, const T& value)
{
    if (slot.metaType() == QMetaType::fromType<T>())
        *static_cast<T*>(slot.data()) = value;
    else
        slot = QVariant::fromValue(value);
}
