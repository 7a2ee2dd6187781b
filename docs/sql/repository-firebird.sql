-- The report repository on Firebird: the modules and the reports kept in the database.
-- A report is found by NOME (its module) and DESCRICAO together, so the pair is the key.
-- SOURCE holds the report's bytes unchanged (binary blob).
CREATE TABLE C_MODULOS (
  NOME VARCHAR(45) NOT NULL PRIMARY KEY
);

CREATE TABLE C_ROTINAS (
  CODIGO_MODULO VARCHAR(3),
  CODIGO VARCHAR(3),
  DESCRICAO VARCHAR(100) NOT NULL,
  TIPO VARCHAR(10),
  LOCAL VARCHAR(30),
  NOME VARCHAR(60) NOT NULL,
  ORDEM_IMPLANTACAO SMALLINT,
  NAO_VISIVEL CHAR(1),
  SOURCE BLOB SUB_TYPE 0,
  PRIMARY KEY (NOME, DESCRICAO)
);
