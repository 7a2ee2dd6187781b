<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
<FIELD attrname="Usuario" fieldtype="string" WIDTH="30"/>
<FIELD attrname="caminhopadrao" fieldtype="string" WIDTH="120"/>
</FIELDS>
<PARAMS/>
</METADATA>
<ROWDATA>
</ROWDATA>
</DATAPACKET>
