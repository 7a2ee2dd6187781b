#pragma once

struct QMetaObject;
class TPersistent;

// The default instance of a class that writers compare property values with: a property is
// stored only when its value differs from the prototype's. One prototype per class is created on
// first use and kept for the life of the process: components through their (TComponent* owner)
// constructor with no owner, collection items through their (TCollection*) constructor with no
// collection, other persistents through their (QObject* parent) constructor. Constructors of
// streamed classes must therefore have no side effects beyond the object itself.
//
// nullptr for a class that cannot be created; its values are then compared with the
// default-constructed value of each property type. GUI thread only.
const TPersistent* prototypeOf(const QMetaObject* metaClass);
